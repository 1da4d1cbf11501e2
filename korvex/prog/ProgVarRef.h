#pragma once
// ProgVarRef: how elements point at a variable of their program. A smart reference: it
// empties itself when the variable is removed, and the element is told.

#include "taSmartRef.h"
#include "ProgVar.h"

using ProgVarRef = taSmartRefT<ProgVar>;

#pragma once
// taBaseRef: a smart reference to an object of any type.

#include "taSmartRef.h"

using taBaseRef = taSmartRef;

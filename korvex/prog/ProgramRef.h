#pragma once
// ProgramRef: a reference to a program that empties itself when the program goes.

#include "taSmartRef.h"

class Program;
using ProgramRef = taSmartRefT<Program>;

#pragma once
// voidptr_Array: a list of plain pointers.

#include "taArray.h"

class voidptr_Array : public taArray<void*> {
 public:

  TA_ARRAY_FUNS(voidptr_Array, void*)
};

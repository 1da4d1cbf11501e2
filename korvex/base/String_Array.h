#pragma once
// String_Array: a list of strings.

#include "taArray.h"

class String_Array : public taArray<taString> {
 public:
  TA_ARRAY_FUNS(String_Array, taString)
};

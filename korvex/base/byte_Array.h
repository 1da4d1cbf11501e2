#pragma once
// byte_Array: a list of bytes.

#include "taArray.h"

class byte_Array : public taArray<unsigned char> {
 public:
  TA_ARRAY_FUNS(byte_Array, unsigned char)
};

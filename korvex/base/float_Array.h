#pragma once
// float_Array: a list of floats.

#include "taArray.h"

class float_Array : public taArray<float> {
 public:
  void FillSeq(float start = 0, float inc = 1) { for (int i = 0; i < size; ++i) data_[i] = start + i * inc; }
  TA_ARRAY_FUNS(float_Array, float)
};

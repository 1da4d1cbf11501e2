#pragma once
// double_Array: a list of doubles.

#include "taArray.h"

class double_Array : public taArray<double> {
 public:
  void FillSeq(double start = 0, double inc = 1) { for (int i = 0; i < size; ++i) data_[i] = start + i * inc; }
  TA_ARRAY_FUNS(double_Array, double)
};

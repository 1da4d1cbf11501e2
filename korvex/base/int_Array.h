#pragma once
// int_Array: a list of integers.

#include "taArray.h"

class int_Array : public taArray<int> {
 public:
  // start, start+incr, ... over the whole array (a size sets the array first)
  void FillSeq(int start = 0, int inc = 1) { for (int i = 0; i < size; ++i) data_[i] = start + i * inc; }
  void FillSeqN(int n, int start = 0, int inc = 1) { SetSize(n); FillSeq(start, inc); }
  TA_ARRAY_FUNS(int_Array, int)
};

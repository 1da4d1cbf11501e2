/*
 * Tests, clips and widens against two inclusive integer bounds. They start at 0 .. 0, so
 * UpdateRange keeps 0 inside until Set replaces them.
 */
#pragma once
// MinMaxInt: an integer range min .. max (inclusive).

#include "taOBase.h"

class MinMaxInt : public taOBase {
 public:
  int min;
  int max;

  void Set(int mn, int mx) { min = mn; max = mx; }
  // The distance, not the count of values: 2 .. 5 gives 3.
  int Range() const { return max - min; }
  bool RangeTest(int val) const { return val >= min && val <= max; }
  int Clip(int val) const { return val < min ? min : (val > max ? max : val); }
  void UpdateRange(int val) { if (val < min) min = val; if (val > max) max = val; }

  TA_SIMPLE_BASEFUNS(MinMaxInt, taOBase);
 private:
  void Initialize() { min = 0; max = 0; }
  void Destroy() {}
};

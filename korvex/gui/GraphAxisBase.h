#pragma once
// GraphAxisBase: the range of one axis of a graph view. Each end is fixed (fix_min with
// min, fix_max with max) or, when its flag is off, follows the data.

#include "taOBase.h"

class GraphAxisBase : public taOBase {
 public:
  bool fix_min;   // the axis starts at min (else at the lowest value drawn)
  float min;
  bool fix_max;   // the axis ends at max (else at the highest value drawn)
  float max;

  bool fixed() const { return fix_min || fix_max; }
  // puts the fixed ends in place of lo and hi; false when both are fixed and min is not
  // below max (lo and hi are then left as they were)
  bool FixRange(double& lo, double& hi) const;

  TA_SIMPLE_BASEFUNS(GraphAxisBase, taOBase);
 private:
  void Initialize() { fix_min = false; min = 0.0f; fix_max = false; max = 1.0f; }
  void Destroy() {}
};

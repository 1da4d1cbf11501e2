/*
 * Registers the axis range type and overlays its fixed ends on a caller's range.
 */
#include "GraphAxisBase.h"

bool GraphAxisBase::FixRange(double& lo, double& hi) const {
  // The negated test also rejects a NaN end, and equal ends fail too; nothing has been written
  // yet.
  if (fix_min && fix_max && !(min < max)) return false;
  if (fix_min) lo = min;
  if (fix_max) hi = max;
  return true;
}

TA_TYPE_REG(GraphAxisBase, taOBase, "the range of a graph axis: each end fixed or following the data", "INLINE") {
  reg.Member(&GraphAxisBase::fix_min, "fix_min", "", "the axis starts at min (else at the lowest value drawn)");
  reg.Member(&GraphAxisBase::min, "min", "CONDSHOW_ON_fix_min", "the fixed start of the axis");
  reg.Member(&GraphAxisBase::fix_max, "fix_max", "", "the axis ends at max (else at the highest value drawn)");
  reg.Member(&GraphAxisBase::max, "max", "CONDSHOW_ON_fix_max", "the fixed end of the axis");
}

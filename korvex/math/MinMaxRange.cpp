/*
 * Registers the float range and keeps its two derived values in step with min and max. Code that
 * assigns min or max directly must run the after-edit update before it relies on Normalize or
 * Project.
 */
#include "MinMaxRange.h"

TA_TYPE_REG(MinMaxRange, taOBase, "min-max values plus scale and range", "INLINE") {
  reg.Member(&MinMaxRange::min, "min", "", "minimum value");
  reg.Member(&MinMaxRange::max, "max", "", "maximum value");
  // The derived pair is read-only and not saved, since min and max are enough to recompute it.
  reg.Member(&MinMaxRange::range, "range", "HIDDEN READ_ONLY NO_SAVE", "distance between min and max");
  reg.Member(&MinMaxRange::scale, "scale", "HIDDEN READ_ONLY NO_SAVE", "scale factor = 1/range");
  reg.Method(&MinMaxRange::Clip, "Clip", "", "val clipped into the range", {"val"});
  reg.Method(&MinMaxRange::Normalize, "Normalize", "", "position of val in the range (0 at min, 1 at max)", {"val"});
  reg.Method(&MinMaxRange::Project, "Project", "", "value at normalized position", {"norm_val"});
  reg.Method(&MinMaxRange::RangeTest, "RangeTest", "", "whether val lies within min..max", {"val"});
  reg.Method(&MinMaxRange::MidPoint, "MidPoint", "", "middle of the range");
}

void MinMaxRange::UpdateRange(float val) {
  if (val < min) min = val;
  if (val > max) max = val;
  UpdateAfterEdit_impl();
}

void MinMaxRange::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  range = max - min;
  // A range of 4 gives 0.25; an empty range gives 1, which avoids the division by zero.
  scale = range != 0.0f ? 1.0f / range : 1.0f;
}

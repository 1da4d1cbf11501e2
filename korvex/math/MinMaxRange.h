#pragma once
// MinMaxRange: a range min .. max with the derived range (max - min) and scale (1 / range,
// or 1 when the range is 0), kept current by the after-edit update. Specs read the derived
// values in their hot loops instead of dividing there.

#include "taOBase.h"

class MinMaxRange : public taOBase {
 public:
  float min;     // minimum value
  float max;     // maximum value
  float range;   // max - min (derived)
  float scale;   // 1 / range, 1 when range is 0 (derived)

  void Set(float mn, float mx) { min = mn; max = mx; UpdateAfterEdit_impl(); }
  bool RangeTest(float val) const { return val >= min && val <= max; }
  bool RangeTestEq(float val) const { return RangeTest(val); }
  float Clip(float val) const { return val < min ? min : (val > max ? max : val); }
  float ClipVal(float val) const { return Clip(val); }
  // the position of val within the range: 0 at min, 1 at max
  float Normalize(float val) const { return (val - min) * scale; }
  // the value at position norm_val (0 = min, 1 = max)
  float Project(float norm_val) const { return min + norm_val * range; }
  float MidPoint() const { return 0.5f * (min + max); }
  // widens the range to include val
  void UpdateRange(float val);
  float Range() const { return range; }
  float Scale() const { return scale; }
  void UpdateAfterEdit_impl() override;

  TA_SIMPLE_BASEFUNS(MinMaxRange, taOBase);
 private:
  void Initialize() { min = 0.0f; max = 1.0f; range = 1.0f; scale = 1.0f; }
  void Destroy() {}
};

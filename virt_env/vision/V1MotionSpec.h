#pragma once
// V1MotionSpec: the spatio-temporal Gabor filters of the motion cells: [step][time][speed],
// n_angles speeds dividing the 90 degree space-time quadrant; each spatial step sums to 0
// over time.

#include "V1GaborSpec.h"

class V1MotionSpec : public V1GaborSpec {
 public:
  bool r_only;   // motion only for the right eye

  void RenderFilters(float_Matrix& fltrs) override;

  TA_SIMPLE_BASEFUNS(V1MotionSpec, V1GaborSpec);
 private:
  void Initialize();
  void Destroy() {}
};

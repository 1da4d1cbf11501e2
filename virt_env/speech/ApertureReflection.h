#pragma once
// ApertureReflection: the reflection filter of the mouth or nose aperture,
// y = (1 - |a|) x + a y_prev (a low-pass). Plain class of the vocal tract.

#include <cmath>

class ApertureReflection {
 public:
  explicit ApertureReflection(float a) : a_(a), b_(1.0f - std::fabs(a)) {}
  float filter(float x) {
    const float y = b_ * x + a_ * y_prev_;
    y_prev_ = y;
    return y;
  }
  void reset() { y_prev_ = 0.0f; }

 private:
  float a_, b_, y_prev_ = 0.0f;
};

#pragma once
// ApertureRadiation: the radiation filter of the mouth or nose aperture,
// y = a x - a x_prev + a y_prev (a high-pass). Plain class of the vocal tract.

class ApertureRadiation {
 public:
  explicit ApertureRadiation(float a) : a_(a) {}
  float filter(float x) {
    const float y = a_ * x - a_ * x_prev_ + a_ * y_prev_;
    x_prev_ = x;
    y_prev_ = y;
    return y;
  }
  void reset() { x_prev_ = y_prev_ = 0.0f; }

 private:
  float a_, x_prev_ = 0.0f, y_prev_ = 0.0f;
};

#pragma once
// FricationBandpass: the second-order band-pass that shapes the frication noise, in double
// precision, its coefficients recomputed from the centre frequency and bandwidth (update).
// Plain class of the vocal tract.

#include <cmath>

class FricationBandpass {
 public:
  void update(double rate, double bw, double cf) {
    const double pi = 3.14159265358979323846;
    const double t = std::tan(pi * bw / rate);
    beta_ = (1.0 - t) / (2.0 * (1.0 + t));
    gamma_ = (0.5 + beta_) * std::cos(2.0 * pi * cf / rate);
    alpha_ = (0.5 - beta_) / 2.0;
  }
  float filter(double x) {
    const double y = 2.0 * (alpha_ * (x - x2_) + gamma_ * y1_ - beta_ * y2_);
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return (float)y;
  }
  void reset() { x1_ = x2_ = y1_ = y2_ = 0.0; }

 private:
  double alpha_ = 0, beta_ = 0, gamma_ = 0, x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

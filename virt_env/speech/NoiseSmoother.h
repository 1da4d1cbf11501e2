#pragma once
// NoiseSmoother: y = x + x_prev, a gentle low-pass of the noise. Plain class of the vocal tract.

class NoiseSmoother {
 public:
  float filter(float x) {
    const float y = x + x_prev_;
    x_prev_ = x;
    return y;
  }
  void reset() { x_prev_ = 0.0f; }

 private:
  float x_prev_ = 0.0f;
};

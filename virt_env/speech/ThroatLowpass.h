#pragma once
// ThroatLowpass: the one-pole low-pass of the throat's radiated sound, scaled by its gain:
// y = ta x + tb y_prev with ta = 2 cutoff / rate, tb = 1 - ta; output g y. Plain class of the
// vocal tract.

class ThroatLowpass {
 public:
  ThroatLowpass(float rate, float cutoff, float gain)
      : ta_(rate > 0 ? 2.0f * cutoff / rate : 0.0f), tb_(1.0f - ta_), gain_(gain) {}
  float filter(float x) {
    const float y = ta_ * x + tb_ * y_prev_;
    y_prev_ = y;
    return y * gain_;
  }
  void reset() { y_prev_ = 0.0f; }

 private:
  float ta_, tb_, gain_, y_prev_ = 0.0f;
};

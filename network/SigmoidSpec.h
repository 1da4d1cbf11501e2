#pragma once
// SigmoidSpec: the parameters of the logistic 1 / (1 + exp(-(x - off) * gain)) and its
// clipped evaluation. Specs embed it as an inline record and call it per unit, so the
// evaluation lives here in the header. Outputs never reach 0 or 1: the net input is clipped
// to +-ln(1e-6) and the output to [1e-6, 1 - 1e-6], which keeps logs and divisions downstream
// (cross-entropy, the inverse) finite.

#include "taOBase.h"
#include "taMath_float.h"

class SigmoidSpec : public taOBase {
 public:
  // floats nearest to 1e-6, 1 - 1e-6 and -ln(1e-6)
  static constexpr float SIGMOID_MIN_VAL = 0.000001f;
  static constexpr float SIGMOID_MAX_VAL = 0.999999f;
  static constexpr float SIGMOID_MAX_NET = 13.81551f;

  float off;    // offset for .5 point
  float gain;   // gain

  // the output clipped into [SIGMOID_MIN_VAL, SIGMOID_MAX_VAL]; NaN gives the lower bound
  static float Clip(float y) {
    if (y > SIGMOID_MIN_VAL && y < SIGMOID_MAX_VAL) return y;
    return y >= SIGMOID_MAX_VAL ? SIGMOID_MAX_VAL : SIGMOID_MIN_VAL;
  }
  // the net input clipped into +-SIGMOID_MAX_NET; NaN gives the lower bound
  static float ClipNet(float net) {
    if (net > -SIGMOID_MAX_NET && net < SIGMOID_MAX_NET) return net;
    return net >= SIGMOID_MAX_NET ? SIGMOID_MAX_NET : -SIGMOID_MAX_NET;
  }
  float Eval(float x) const {
    float net = ClipNet((x - off) * gain);
    return Clip(1.0f / (1.0f + taMath_float::exp(-net)));
  }
  // derivative at the point whose output is y
  float Deriv(float y) const {
    y = Clip(y);
    return (1.0f - y) * y * gain;
  }
  // the input that gives output y; y is clipped first, so 0 and 1 map to the ends of the
  // clipped range instead of -inf / +inf
  float Inverse(float y) const {
    y = Clip(y);
    return taMath_float::log(y / (1.0f - y)) / gain + off;
  }

  TA_SIMPLE_BASEFUNS(SigmoidSpec, taOBase);
 private:
  void Initialize() { off = 0.0f; gain = 1.0f; }
  void Destroy() {}
};

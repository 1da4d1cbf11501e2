#pragma once
// WtSigSpec: the sigmoidal contrast enhancement between the linear weight that learning
// moves and the effective weight that the net input uses.

#include <cmath>

#include "SpecMemberBase.h"

class WtSigSpec : public SpecMemberBase {
 public:
  float gain;      // contrast (sharpness) of the sigmoid; 1 is linear
  float off;       // offset: 1 centres the sigmoid at .5, above 1 shifts it up
  bool dwt_norm;   // subtract each receiving projection's mean weight change

  static float SigFun(float w, float gain, float off) {
    if (w <= 0.0f) return 0.0f;
    if (w >= 1.0f) return 1.0f;
    return 1.0f / (1.0f + std::pow(off * (1.0f - w) / w, gain));
  }
  static float SigFun61(float w) {
    if (w <= 0.0f) return 0.0f;
    if (w >= 1.0f) return 1.0f;
    const float r = (1.0f - w) / w;
    const float r2 = r * r;
    return 1.0f / (1.0f + r2 * r2 * r2);
  }
  static float InvFun(float w, float gain, float off) {
    if (w <= 0.0f) return 0.0f;
    if (w >= 1.0f) return 1.0f;
    return 1.0f / (1.0f + std::pow((1.0f - w) / w, 1.0f / gain) / off);
  }
  static float InvFun61(float w) {
    if (w <= 0.0f) return 0.0f;
    if (w >= 1.0f) return 1.0f;
    return 1.0f / (1.0f + std::pow((1.0f - w) / w, 0.16666667f));
  }
  float SigFmLinWt(float lw) const { return SigFun(lw, gain, off); }
  float LinFmSigWt(float sw) const { return InvFun(sw, gain, off); }

  taString GetTypeDecoKey() const override { return "ConSpec"; }

  TA_SIMPLE_BASEFUNS(WtSigSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() { Defaults_init(); }
  void Defaults_init() {
    gain = 6.0f;
    off = 1.0f;
    dwt_norm = false;
  }
  void Destroy() {}
};

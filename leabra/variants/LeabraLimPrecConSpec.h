#pragma once
// LeabraLimPrecConSpec: after every weight update each weight is rounded to one of
// prec_levels evenly spaced levels in [0, 1]. Only wt is rounded: the learning and stable
// weights keep full precision, so small changes still add up across updates.

#include "LeabraConSpec.h"

class LeabraLimPrecConSpec : public LeabraConSpec {
 public:
  float prec_levels;   // number of levels of precision available in the weight values

  float PrecLimitVal(float val) const { return LimitTo(prec_levels, val); }
  // val on levels evenly spaced levels in [0, 1]: truncation toward zero through an int
  // conversion (vectorises, unlike trunc); values past either end are held just outside
  // [0, 1] first, which the clip then takes to the same bound (a NaN to 0)
  static float LimitTo(float levels, float val) {
    float x = levels * val + 0.5f;
    const float hi = levels + 1.0f;
    x = x < hi ? x : hi;
    x = x >= -1.0f ? x : -1.0f;
    float v = (float)(int)x / levels;
    v = v > 1.0f ? 1.0f : v;
    return v < 0.0f ? 0.0f : v;
  }
  void C_Compute_LimPrecWts(float& wt) const { wt = PrecLimitVal(wt); }
  void Compute_LimPrecWts(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net);

  void Compute_Weights_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_Weights_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_Weights_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;

  TA_SIMPLE_BASEFUNS(LeabraLimPrecConSpec, LeabraConSpec);
 private:
  void Initialize() { prec_levels = 1024.0f; }
  void Destroy() {}
};

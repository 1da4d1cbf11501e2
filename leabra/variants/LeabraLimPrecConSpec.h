#pragma once
// LeabraLimPrecConSpec: after every weight update each weight is rounded to one of
// prec_levels evenly spaced levels in [0, 1]. Only wt is rounded: the learning and stable
// weights keep full precision, so small changes still add up across updates.

#include <cmath>

#include "LeabraConSpec.h"

class LeabraLimPrecConSpec : public LeabraConSpec {
 public:
  float prec_levels;   // number of levels of precision available in the weight values

  float PrecLimitVal(float val) const {
    float v = std::trunc(prec_levels * val + 0.5f) / prec_levels;
    if (v > 1.0f) v = 1.0f;
    if (v < 0.0f) v = 0.0f;
    return v;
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

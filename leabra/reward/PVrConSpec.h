#pragma once
// PVrConSpec: the PV delta rule with a slower weight decrease, so that learned expectations of
// reward detection are kept longer.

#include "PVConSpec.h"

class PVrConSpec : public PVConSpec {
 public:
  float wt_dec_mult;   // weight-decrease rate relative to the learning rate of increases

  void C_Compute_dWt_Delta(float& dwt, float ru_act_p, float ru_act_m, float su_act) const {
    float d = (ru_act_p - ru_act_m) * su_act;
    if (d < 0.0f) d *= wt_dec_mult;
    dwt += cur_lrate * d;
  }
  void Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;

  TA_SIMPLE_BASEFUNS(PVrConSpec, PVConSpec);
 protected:
  void Defaults_impl() override;
 private:
  void Initialize() { wt_dec_mult = 0.01f; }
  void Destroy() {}
};

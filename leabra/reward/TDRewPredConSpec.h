#pragma once
// TDRewPredConSpec: the reward-prediction connections of TD learning: a delta rule
// (plus - minus) on the sending unit's trace, so the prediction of the previous trial moves
// toward the discounted reward that followed it.

#include "LeabraConSpec.h"

class TDRewPredConSpec : public LeabraConSpec {
 public:
  // one connection, with the sign-based soft bound of the error (CHL)
  void C_Compute_dWt_Delta(float& dwt, float lin_wt, float ru_act_p, float ru_act_m, float su_act) const {
    float err = (ru_act_p - ru_act_m) * su_act;
    if (lmix.err_sb) err *= err > 0.0f ? 1.0f - lin_wt : lin_wt;
    dwt += cur_lrate * err;
  }
  // one connection, plain
  void C_Compute_dWt_Delta_NoSB(float& dwt, float ru_act_p, float ru_act_m, float su_act) const {
    dwt += cur_lrate * (ru_act_p - ru_act_m) * su_act;
  }

  void Compute_dWt_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_dWt_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {
    Compute_dWt_CtLeabraXCAL(cg, su, net);
  }

  TA_BASEFUNS_NOCOPY(TDRewPredConSpec, LeabraConSpec);
 protected:
  void Defaults_impl() override;
 private:
  void Defaults_init();
  void Initialize() { Defaults_init(); }
  void Destroy() {}
};

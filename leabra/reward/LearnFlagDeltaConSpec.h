#pragma once
// LearnFlagDeltaConSpec: the delta rule (plus - minus) x sender, only into receiving units whose
// LEARN flag is set, optionally scaled by the receiver's dav. Used for learning in subcortical
// areas that a learn-driver layer gates. The same rule applies under every network rule.

#include "LeabraConSpec.h"
#include "LeabraUnit.h"
#include "LearnFlagSlots.h"

class LearnFlagDeltaConSpec : public LeabraConSpec {
 public:
  LEARN_FLAG_CON_SPEC_SLOTS

  void C_Compute_dWt_Delta_Da(float& dwt, float ru_act_p, float ru_act_m, float su_act, float dav) const {
    dwt += cur_lrate * dav * (ru_act_p - ru_act_m) * su_act;
  }
  void C_Compute_dWt_Delta_NoDa(float& dwt, float ru_act_p, float ru_act_m, float su_act) const {
    dwt += cur_lrate * (ru_act_p - ru_act_m) * su_act;
  }

  TA_SIMPLE_BASEFUNS(LearnFlagDeltaConSpec, LeabraConSpec);
 private:
  void Initialize() {
    da_mod = NO_DA_MOD;
    send_act = ACT_M;
  }
  void Destroy() {}
};

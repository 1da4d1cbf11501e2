#pragma once
// LearnFlagHebbConSpec: the Hebbian rule with the sending-average correction, only into
// receiving units whose LEARN flag is set, optionally scaled by the receiver's dav. The same
// rule applies under every network rule.

#include "LeabraConSpec.h"
#include "LeabraUnit.h"
#include "LearnFlagSlots.h"

class LearnFlagHebbConSpec : public LeabraConSpec {
 public:
  LEARN_FLAG_CON_SPEC_SLOTS

  void C_Compute_dWt_Hebb_Da(float& dwt, float cg_savg_cor, float lin_wt, float ru_act, float su_act,
                             float dav) const {
    dwt += ((cg_savg_cor - lin_wt) * su_act - (1.0f - su_act) * lin_wt) * dav * cur_lrate * ru_act;
  }
  void C_Compute_dWt_Hebb_NoDa(float& dwt, float cg_savg_cor, float lin_wt, float ru_act, float su_act) const {
    dwt += ((cg_savg_cor - lin_wt) * su_act - (1.0f - su_act) * lin_wt) * cur_lrate * ru_act;
  }

  TA_SIMPLE_BASEFUNS(LearnFlagHebbConSpec, LeabraConSpec);
 private:
  void Initialize() {
    da_mod = NO_DA_MOD;
    send_act = ACT_M;
  }
  void Destroy() {}
};

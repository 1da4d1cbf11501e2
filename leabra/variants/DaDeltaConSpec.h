#pragma once
// DaDeltaConSpec: the delta rule of LeabraDeltaConSpec, optionally scaled by the receiving
// unit's dopamine value dav (signed, or by its magnitude only). It keeps the ordinary
// Leabra mixing, limits and contrast settings.

#include "DeltaRuleSlots.h"
#include "LeabraConSpec.h"

class DaDeltaConSpec : public LeabraConSpec {
 public:
  enum DaModType {
    NO_DA_MOD = 0,    // no modulation by the receiver's dav
    DA_MOD = 1,       // times dav: the sign of learning follows the sign of dopamine
    DA_MOD_ABS = 2,   // times |dav|: only the size changes
  };
  DaModType da_mod;   // how the receiving unit's dopamine modulates learning

  void C_Compute_dWt_Delta_NoDa(float& dwt, float ru_act_p, float ru_act_m, float su_act) const {
    dwt += (ru_act_p - ru_act_m) * cur_lrate * su_act;
  }
  void C_Compute_dWt_Delta_Da(float& dwt, float ru_act_p, float ru_act_m, float su_act, float dav) const {
    if (da_mod == DA_MOD) dwt += (ru_act_p - ru_act_m) * (dav * cur_lrate) * su_act;
    else dwt += std::fabs(dav) * cur_lrate * (ru_act_p - ru_act_m) * su_act;
  }

  LEABRA_DELTA_RULE_SLOTS

  TA_SIMPLE_BASEFUNS(DaDeltaConSpec, LeabraConSpec);
 private:
  void Initialize() { da_mod = NO_DA_MOD; }
  void Destroy() {}
};

#pragma once
// LeabraDeltaConSpec: the plain delta rule, (receiver plus - minus) times the sender's
// minus-phase activation, under every network learning rule, with the XCAL weight update
// (soft bounding, linear contrast). No Hebbian term, no connection-level averages.

#include "DeltaRuleSlots.h"
#include "LeabraConSpec.h"

class LeabraDeltaConSpec : public LeabraConSpec {
 public:
  void C_Compute_dWt_Delta(float& dwt, float ru_act_p, float ru_act_m, float su_act) const {
    dwt += (ru_act_p - ru_act_m) * cur_lrate * su_act;
  }

  LEABRA_DELTA_RULE_SLOTS

  TA_BASEFUNS_NOCOPY(LeabraDeltaConSpec, LeabraConSpec);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override;
 private:
  void DeltaInit();   // no Hebbian mix, no symmetry, a linear contrast function
  void Initialize() { DeltaInit(); }
  void Destroy() {}
};

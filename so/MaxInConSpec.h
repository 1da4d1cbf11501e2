#pragma once
// MaxInConSpec: zero-sum Hebbian plus a soft-competitive pull of the weights toward the input.

#include "ZshConSpec.h"

class MaxInConSpec : public ZshConSpec {
 public:
  float k_scl;   // strength of the soft-competitive learning component

  void C_Compute_dWt(float& dwt, float ru_act, float su_act, float avg_in_act, float wt) const {
    C_Bound_dWt(dwt, ru_act * (su_act - avg_in_act) + k_scl * ru_act * (su_act - wt), wt);
  }
  void Compute_dWt(RecvCons* cg, Unit* ru, Network* net) override;

  TA_BASEFUNS(MaxInConSpec, ZshConSpec);
 public:
  void Copy_(const MaxInConSpec& cp) { k_scl = cp.k_scl; }
 private:
  void Initialize() { k_scl = 1.0f; }
  void Destroy() {}
};

#pragma once
// ZshConSpec: zero-sum Hebbian learning -- receiver activation times the input's deviation
// from the group's average input, optionally soft-bounded by the weight's room.

#include "SoConSpec.h"

class ZshConSpec : public SoConSpec {
 public:
  bool soft_wt_bound;   // soft weight bounding *(1-wt) for inc, *wt for dec

  void C_Compute_dWt(float& dwt, float ru_act, float su_act, float avg_in_act, float wt) const {
    C_Bound_dWt(dwt, ru_act * (su_act - avg_in_act), wt);
  }
  void Compute_dWt(RecvCons* cg, Unit* ru, Network* net) override;

  TA_BASEFUNS(ZshConSpec, SoConSpec);
 public:
  void Copy_(const ZshConSpec& cp) { soft_wt_bound = cp.soft_wt_bound; }
 protected:
  void C_Bound_dWt(float& dwt, float t, float wt) const {
    if (soft_wt_bound) t *= t > 0.0f ? (wt_limits.max - wt) : (wt - wt_limits.min);
    dwt += t;
  }
  // the zero-sum weight-change pass over a group, with Spec's own per-connection kernel
  // (bound statically, no virtual call per connection)
  template <class Spec> static void Compute_dWt_Zsh(Spec* sp, RecvCons* cg, Unit* ru, Network* net);
 private:
  void Initialize() { soft_wt_bound = true; }
  void Destroy() {}
};

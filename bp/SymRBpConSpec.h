#pragma once
// SymRBpConSpec: recurrent backpropagation connections that keep reciprocal weights
// symmetric by averaging the two directions' weight changes.

#include "RBpConSpec.h"

class SymRBpConSpec : public RBpConSpec {
 public:
  bool sym_wt_updt;   // use symmetric weight updates

  static void C_Compute_dWt_Sym(float& dwt, float ru_dEdNet, float su_act, float su_dEdNet, float ru_act) {
    dwt += 0.5f * (ru_dEdNet * su_act + su_dEdNet * ru_act);
  }
  void Compute_dWt(RecvCons* cg, Unit* ru, Network* net) override;

  TA_BASEFUNS(SymRBpConSpec, RBpConSpec);
 public:
  void Copy_(const SymRBpConSpec& cp) { sym_wt_updt = cp.sym_wt_updt; }
 private:
  void Initialize() { sym_wt_updt = true; }
  void Destroy() {}
};

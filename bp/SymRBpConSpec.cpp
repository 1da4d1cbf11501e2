/*
 * Adds the mean of the two directions' error terms to each weight change, or defers to RBpConSpec
 * when symmetric updating is off.
 */
#include "SymRBpConSpec.h"

#include "Network.h"
#include "RBpUnit.h"

void SymRBpConSpec::Compute_dWt(RecvCons* cg, Unit* ru, Network* net) {
  if (!sym_wt_updt) {
    RBpConSpec::Compute_dWt(cg, ru, net);
    return;
  }
  RBpUnit* rbu = RBpUnit::FromUnit(ru);
  Unit** flat = RBpSenders(cg, net);
  if (!rbu || !flat) return;
  const int* un_idx = cg->UnIdxArray();
  for (int i = 0; i < cg->size; ++i) {
    const RBpUnit* su = static_cast<RBpUnit*>(flat[un_idx[i]]);
    // Exchanging the two units leaves the sum unchanged, which keeps reciprocal weights together.
    // Example: 0.5 * (0.2 * 0.5 + 0.4 * 1) = 0.25.
    C_Compute_dWt_Sym(cg->Cn(i, DWT, net), rbu->dEdNet, su->prv_act, su->dEdNet, rbu->prv_act);
  }
}

TA_TYPE_REG(SymRBpConSpec, RBpConSpec,
            "Recurrent Backprop Con Spec: option to maintain weight symmetry through simple averaging of two weight changes",
            "EXT_spec CAT_Bp") {
  reg.Member(&SymRBpConSpec::sym_wt_updt, "sym_wt_updt", "", "if true, use symmetric weight updates");
}

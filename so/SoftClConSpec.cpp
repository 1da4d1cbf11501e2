/*
 * Adds up weight changes that pull each weight toward its sender's activation, in proportion to
 * the receiver's. They collect in DWT until the base spec's C_Compute_Weights applies the learning
 * rate.
 */
#include "SoftClConSpec.h"

#include "Network.h"
#include "RecvCons.h"

void SoftClConSpec::Compute_dWt(RecvCons* cg, Unit* ru, Network* net) {
  const float a = ru->act;
  Unit** flat = net->units_flat.Els();
  const int* un_idx = cg->UnIdxArray();
  if (cg->OwnCons()) {
    float* wts = cg->OwnCnVar(WT);
    float* dwts = cg->OwnCnVar(DWT);
    // For a receiver at 0.5, a sender at 1 and a weight of 0.2, dwt grows by 0.5 * (1 - 0.2) =
    // 0.4. The other branch applies the same rule through PtrCn.
    for (int i = 0; i < cg->size; ++i) C_Compute_dWt(dwts[i], a, flat[un_idx[i]]->act, wts[i]);
  } else {
    for (int i = 0; i < cg->size; ++i)
      C_Compute_dWt(cg->PtrCn(i, DWT, net), a, flat[un_idx[i]]->act, cg->PtrCn(i, WT, net));
  }
}

TA_TYPE_REG(SoftClConSpec, SoConSpec, "soft competitive learning connection spec", "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_So") {
  reg.Method(&SoftClConSpec::Compute_dWt, "Compute_dWt", "CAT_Learning", "compute the delta-weight change",
             {"cg", "ru", "net"});
}

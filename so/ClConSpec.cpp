/*
 * Accumulates the competitive-learning change in DWT and leaves WT untouched. Compute_dWt has the
 * inherited Compute_AvgInAct set the group's sum_in_act first, because each sender's activation is
 * divided by it. With ru_act 1, su_act 0.5, sum 2 and weight 0.1, DWT grows by 0.25 - 0.1 = 0.15.
 */
#include "ClConSpec.h"

#include "Network.h"
#include "SoRecvCons.h"

void ClConSpec::Compute_dWt(RecvCons* rcg, Unit* ru, Network* net) {
  // The sum is kept in SoRecvCons, so this test must come before the cast; other groups get no
  // change.
  if (!rcg->InheritsFrom(SoRecvCons::StatTypeDef())) return;
  SoRecvCons* cg = static_cast<SoRecvCons*>(rcg);
  Compute_AvgInAct(cg, ru, net);
  const float s = cg->sum_in_act;
  // an all-zero input has no normalised pattern to move toward: no change
  if (s <= 0.0f) return;
  const float a = ru->act;
  Unit** flat = net->units_flat.Els();
  const int* un_idx = cg->UnIdxArray();
  if (cg->OwnCons()) {
    float* wts = cg->OwnCnVar(WT);
    float* dwts = cg->OwnCnVar(DWT);
    for (int i = 0; i < cg->size; ++i) C_Compute_dWt(dwts[i], a, flat[un_idx[i]]->act, s, wts[i]);
  } else {
    for (int i = 0; i < cg->size; ++i)
      C_Compute_dWt(cg->PtrCn(i, DWT, net), a, flat[un_idx[i]]->act, s, cg->PtrCn(i, WT, net));
  }
}

TA_TYPE_REG(ClConSpec, SoConSpec, "competitive learning connection spec (uses normalized input activation)", "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_So") {
  reg.Method(&ClConSpec::Compute_dWt, "Compute_dWt", "CAT_Learning",
             "compute the delta-weight change compute weight change according to Cl function (normalized input acts)",
             {"cg", "ru", "net"});
}

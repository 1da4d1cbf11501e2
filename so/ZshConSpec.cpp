#include "ZshConSpec.h"

#include "Network.h"
#include "SoRecvCons.h"

void ZshConSpec::Compute_dWt(RecvCons* rcg, Unit* ru, Network* net) {
  if (!rcg->InheritsFrom(SoRecvCons::StatTypeDef())) return;
  SoRecvCons* cg = static_cast<SoRecvCons*>(rcg);
  Compute_AvgInAct(cg, ru, net);
  const float a = ru->act;
  const float m = cg->avg_in_act;
  Unit** flat = net->units_flat.Els();
  const int* un_idx = cg->UnIdxArray();
  if (cg->OwnCons()) {
    float* wts = cg->OwnCnVar(WT);
    float* dwts = cg->OwnCnVar(DWT);
    for (int i = 0; i < cg->size; ++i) C_Compute_dWt(dwts[i], a, flat[un_idx[i]]->act, m, wts[i]);
  } else {
    for (int i = 0; i < cg->size; ++i)
      C_Compute_dWt(cg->PtrCn(i, DWT, net), a, flat[un_idx[i]]->act, m, cg->PtrCn(i, WT, net));
  }
}

TA_TYPE_REG(ZshConSpec, SoConSpec, "zero-sum-hebbian (subtractive normalization) learning", "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_So") {
  reg.Member(&ZshConSpec::soft_wt_bound, "soft_wt_bound", "DEF_true", "soft weight bounding *(1-wt) for inc, *wt for dec");
  reg.Method(&ZshConSpec::Compute_dWt, "Compute_dWt", "CAT_Learning",
             "compute the delta-weight change compute weight change according to Cl function (normalized input acts)",
             {"cg", "ru", "net"});
}

/*
 * Adds the product of receiver and sender activation to DWT, so repeated calls accumulate: 0.5 and
 * 0.4 add 0.2. Neither the current weight nor an input average enters the product.
 */
#include "HebbConSpec.h"

#include "Network.h"
#include "RecvCons.h"

// Replaces the 0 to 1 bounds of SoConSpec, so that weights may also be negative.
void HebbConSpec::Initialize() {
  wt_limits.min = -1.0f;
  wt_limits.max = 1.0f;
}

void HebbConSpec::Compute_dWt(RecvCons* cg, Unit* ru, Network* net) {
  Unit** flat = net->units_flat.Els();
  const int* un_idx = cg->UnIdxArray();
  const float a = ru->act;
  if (cg->OwnCons()) {
    float* dwts = cg->OwnCnVar(DWT);
    for (int i = 0; i < cg->size; ++i) C_Compute_dWt(dwts[i], a, flat[un_idx[i]]->act);
  } else {
    for (int i = 0; i < cg->size; ++i) C_Compute_dWt(cg->PtrCn(i, DWT, net), a, flat[un_idx[i]]->act);
  }
}

TA_TYPE_REG(HebbConSpec, SoConSpec, "simple hebbian learning", "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_So") {
  reg.Method(&HebbConSpec::Compute_dWt, "Compute_dWt", "CAT_Learning",
             "compute the delta-weight change compute weight change according to simple hebb function",
             {"cg", "ru", "net"});
}

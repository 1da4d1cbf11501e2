/*
 * Accumulates weight changes from the receiver's dEdNet and each sender's previous-step
 * activation, and leaves the group alone when either end is not an RBp unit.
 */
#include "RBpConSpec.h"

#include "Network.h"
#include "RBpUnit.h"

Unit** RBpConSpec::RBpSenders(RecvCons* cg, Network* net) {
  if (!net || cg->size == 0) return nullptr;
  Unit** flat = net->units_flat.Els();
  return RBpUnit::FromUnit(flat[cg->UnIdxArray()[0]]) ? flat : nullptr;
}

void RBpConSpec::Compute_dWt(RecvCons* cg, Unit* ru, Network* net) {
  RBpUnit* rbu = RBpUnit::FromUnit(ru);
  Unit** flat = RBpSenders(cg, net);
  if (!rbu || !flat) return;
  const float dedn = rbu->dEdNet;
  const int* un_idx = cg->UnIdxArray();
  // A group that owns its connections exposes the DWT values as one array indexed like un_idx;
  // otherwise each is looked up through the network.
  if (cg->OwnCons()) {
    float* dwts = cg->OwnCnVar(DWT);
    for (int i = 0; i < cg->size; ++i) dwts[i] += dedn * static_cast<RBpUnit*>(flat[un_idx[i]])->prv_act;
  } else {
    for (int i = 0; i < cg->size; ++i) cg->PtrCn(i, DWT, net) += dedn * static_cast<RBpUnit*>(flat[un_idx[i]])->prv_act;
  }
}

TA_TYPE_REG(RBpConSpec, BpConSpec, "Recurrent Backprop Con Spec", "EXT_spec CAT_Bp") {}

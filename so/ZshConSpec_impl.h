/*
 * Walks a receiver's connections and gives the spec's kernel each sender's activation along with
 * the group's average input. Groups that are not SoRecvCons are skipped, since they cannot be cast
 * to the type that holds that average.
 */
#pragma once
// The body of ZshConSpec::Compute_dWt_Zsh, for the specs that use it with their own kernel.

#include "Network.h"
#include "SoRecvCons.h"
#include "ZshConSpec.h"

template <class Spec>
void ZshConSpec::Compute_dWt_Zsh(Spec* sp, RecvCons* rcg, Unit* ru, Network* net) {
  if (!rcg->InheritsFrom(SoRecvCons::StatTypeDef())) return;
  SoRecvCons* cg = static_cast<SoRecvCons*>(rcg);
  // Must come before avg_in_act is read below, or the kernel would work from a stale average.
  sp->Compute_AvgInAct(cg, ru, net);
  const float a = ru->act;
  const float m = cg->avg_in_act;
  Unit** flat = net->units_flat.Els();
  const int* un_idx = cg->UnIdxArray();
  // Owned connections are reached directly as arrays; the others need a lookup through the network
  // for each value.
  if (cg->OwnCons()) {
    float* wts = cg->OwnCnVar(WT);
    float* dwts = cg->OwnCnVar(DWT);
    for (int i = 0; i < cg->size; ++i) sp->C_Compute_dWt(dwts[i], a, flat[un_idx[i]]->act, m, wts[i]);
  } else {
    for (int i = 0; i < cg->size; ++i)
      sp->C_Compute_dWt(cg->PtrCn(i, DWT, net), a, flat[un_idx[i]]->act, m, cg->PtrCn(i, WT, net));
  }
}

#pragma once
// The slots every depression spec fills alike: net input, sent or summed, comes from the
// effective-weight array EFFWT_VAR instead of wt, and effwt restarts from wt whenever weights
// are initialised or loaded. Groups built without that array fall back to wt (they run only
// until the network is rebuilt with the spec's connection type).

#include "LeabraConSpec.h"
#include "RecvCons.h"

class LeabraSendCons;

namespace effwt_slots {
// true when the group's connections carry variable var (pointing groups: their record type)
bool HasVar(const BaseCons* cg, int var, TypeDef* rec);
float Netin(RecvCons* cg, Network* net, int var, TypeDef* rec);
}  // namespace effwt_slots

// the per-connection kernels of the calcium-based specs (their member spec is ca_dep)
#define LEABRA_CAI_KERNELS                                                                            \
  void C_Compute_Cai(float& cai, float ru_act, float su_act) const { ca_dep.CaUpdt(cai, ru_act, su_act); } \
  void C_Compute_CycSynDep(float& effwt, float wt, float cai) const { effwt = ca_dep.SynDep(cai) * wt; }   \
  static void C_Init_SdEffWt(float& effwt, float wt, float& cai) {                                    \
    effwt = wt;                                                                                       \
    cai = 0.0f;                                                                                       \
  }

#define LEABRA_EFFWT_SLOTS(REC, EFFWT_VAR)                                                                  \
  float Compute_Netin(RecvCons* cg, Unit* ru, Network* net) override {                                      \
    if (!effwt_slots::HasVar(cg, EFFWT_VAR, REC::StatTypeDef())) return LeabraConSpec::Compute_Netin(cg, ru, net); \
    return effwt_slots::Netin(cg, net, EFFWT_VAR, REC::StatTypeDef());                                      \
  }                                                                                                         \
  void Send_NetinDelta(LeabraSendCons* sg, LeabraNetwork* net, int thread_no, float su_act_delta) override { \
    Send_NetinDelta_impl(sg, net, thread_no, su_act_delta,                                                  \
                         sg->NConVars() > EFFWT_VAR ? sg->OwnCnVar(EFFWT_VAR) : sg->OwnCnVar(WT));         \
  }

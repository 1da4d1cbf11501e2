/*
 * Computes the whole weight change in one step from the activations present at the call, so
 * settling must be finished by then.
 */
#include "HebbCsConSpec.h"

#include "CsUnit.h"
#include "Network.h"
#include "RecvCons.h"

static inline float HebbRecvVal(const Unit* ru) { return ru->HasExtFlag(Unit::TARG) ? ru->targ : ru->act; }

void HebbCsConSpec::Compute_dWt(RecvCons* cg, Unit* ru, Network* net) {
  const float v = HebbRecvVal(ru);
  Unit** flat = net->units_flat.Els();
  const int* un_idx = cg->UnIdxArray();
  // A group that owns its records exposes the changes as one array; otherwise each is reached
  // through the network.
  if (cg->OwnCons()) {
    float* dwts = cg->OwnCnVar(DWT);
    for (int i = 0; i < cg->size; ++i) C_Compute_dWt_Hebb(dwts[i], v, flat[un_idx[i]]->act);
  } else {
    for (int i = 0; i < cg->size; ++i) C_Compute_dWt_Hebb(cg->PtrCn(i, DWT, net), v, flat[un_idx[i]]->act);
  }
}

void HebbCsConSpec::B_Compute_dWt(RecvCons* bias, CsUnit* ru) {
  if (!bias || !ru || bias->size < 1 || !bias->OwnCons()) return;
  // The bias has no sender, so its activity counts as 1.
  bias->OwnCn(0, DWT) += HebbRecvVal(ru);
}

TA_TYPE_REG(HebbCsConSpec, CsConSpec,
            "Simple Hebbian wt update (send act * recv act), operates only on final activity states",
            "EXT_spec CAT_Cs") {}

/*
 * Accumulates weight changes from the product of the values at both ends of a connection, without
 * using dEdNet. HebbRecvVal supplies the receiver's side to both the group and the bias version.
 */
#include "HebbBpConSpec.h"

#include "BpNetwork.h"
#include "BpSendCons.h"
#include "BpUnit.h"
#include "Network.h"
#include "RecvCons.h"

static inline float HebbRecvVal(const Unit* ru) { return ru->HasExtFlag(Unit::TARG) ? ru->targ : ru->act; }

void HebbBpConSpec::Compute_dWt(RecvCons* cg, Unit* ru, Network* net) {
  const float y = HebbRecvVal(ru);
  Unit** flat = net->units_flat.Els();
  const int* un_idx = cg->UnIdxArray();
  if (cg->OwnCons()) {
    float* dwts = cg->OwnCnVar(DWT);
    // Changes add up until a weight update clears them: a receiver value of 0.5 and a sender act
    // of 0.4 add 0.2.
    for (int i = 0; i < cg->size; ++i) dwts[i] += y * flat[un_idx[i]]->act;
  } else {
    for (int i = 0; i < cg->size; ++i) cg->PtrCn(i, DWT, net) += y * flat[un_idx[i]]->act;
  }
}

void HebbBpConSpec::B_Compute_dWt(RecvCons* bias, BpUnit* ru) {
  if (!bias || !ru || bias->size < 1 || !bias->OwnCons()) return;
  // The bias has no sender, so its sender activation counts as 1.
  bias->OwnCn(0, DWT) += HebbRecvVal(ru);
}

TA_TYPE_REG(HebbBpConSpec, BpConSpec, " Simple Hebbian wt update (send act * recv act)", "EXT_spec CAT_Bp") {
  reg.Method(&HebbBpConSpec::Compute_dWt, "Compute_dWt", "CAT_Learning", "compute the delta-weight change",
             {"cg", "ru", "net"});
  reg.Method(&HebbBpConSpec::B_Compute_dWt, "B_Compute_dWt", "CAT_Learning", "Compute dE with respect to the weights",
             {"bias", "ru"});
}

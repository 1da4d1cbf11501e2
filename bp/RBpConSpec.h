#pragma once
// RBpConSpec: connections of recurrent backpropagation. A weight change is the receiver's
// dEdNet times the sender's activation of the previous time step, summed over the steps of
// the backward pass; the update is BpConSpec's.

#include "BpConSpec.h"

class RBpUnit;

class RBpConSpec : public BpConSpec {
 public:
  void Compute_dWt(RecvCons* cg, Unit* ru, Network* net) override;

  TA_BASEFUNS(RBpConSpec, BpConSpec);
 public:
  void Copy_(const RBpConSpec&) {}
 protected:
  // the network's flat unit table when the group's senders are RBp units (one layer, one
  // type: the first decides), else null
  static Unit** RBpSenders(RecvCons* cg, Network* net);
 private:
  void Initialize() {}
  void Destroy() {}
};

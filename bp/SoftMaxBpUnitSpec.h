#pragma once
// SoftMaxBpUnitSpec: the dividing unit of a soft-max layer. Its first projection is one-to-one
// from the exponential units, its second from the single linear unit that sums them; it
// divides the two and learns nothing itself.

#include "BpUnitSpec.h"

class SoftMaxBpUnitSpec : public BpUnitSpec {
 public:
  void Compute_Netin(Unit* u, Network* net, int thread_no = -1) override {}
  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_dWt(Unit* u, Network* net, int thread_no = -1) override {}
  void Compute_Weights(Unit* u, Network* net, int thread_no = -1) override {}
  void Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no = -1) override;

  TA_BASEFUNS(SoftMaxBpUnitSpec, BpUnitSpec);
 public:
  void Copy_(const SoftMaxBpUnitSpec&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};

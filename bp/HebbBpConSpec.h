#pragma once
// HebbBpConSpec: Bp connections whose weight change is Hebbian -- receiver value (its target
// when it has one) times sender activation. The error still flows back through them.

#include "BpConSpec.h"

class HebbBpConSpec : public BpConSpec {
 public:
  void Compute_dWt(RecvCons* cg, Unit* ru, Network* net) override;
  void B_Compute_dWt(RecvCons* bias, BpUnit* ru) override;

  TA_BASEFUNS(HebbBpConSpec, BpConSpec);
 public:
  void Copy_(const HebbBpConSpec&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};

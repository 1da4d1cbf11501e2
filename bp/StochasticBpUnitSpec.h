#pragma once
// StochasticBpUnitSpec: binary Bp units that fire (max) with the sigmoid's probability. Their
// activation sits at an end of the range, where the sigmoid derivative is 0.

#include "BpUnitSpec.h"

class StochasticBpUnitSpec : public BpUnitSpec {
 public:
  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;

  TA_BASEFUNS(StochasticBpUnitSpec, BpUnitSpec);
 public:
  void Copy_(const StochasticBpUnitSpec&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};

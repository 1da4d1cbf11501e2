#pragma once
// ExpBpUnitSpec: Bp units whose activation is the exponential of the (gain-scaled) net input;
// input units compute theirs from the net input too.

#include "BpUnitSpec.h"

class ExpBpUnitSpec : public BpUnitSpec {
 public:
  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no = -1) override;

  TA_BASEFUNS(ExpBpUnitSpec, BpUnitSpec);
 public:
  void Copy_(const ExpBpUnitSpec&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};

#pragma once
// LinearBpUnitSpec: Bp units whose activation is the net input itself (clipped to a range
// that is practically unbounded); cross entropy makes no sense for them.

#include "BpUnitSpec.h"

class LinearBpUnitSpec : public BpUnitSpec {
 public:
  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no = -1) override;

  TA_BASEFUNS(LinearBpUnitSpec, BpUnitSpec);
 public:
  void Copy_(const LinearBpUnitSpec&) {}
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};

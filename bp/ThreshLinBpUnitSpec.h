#pragma once
// ThreshLinBpUnitSpec: linear Bp units that are silent up to a threshold and then grow with
// the net input above it.

#include "BpUnitSpec.h"

class ThreshLinBpUnitSpec : public BpUnitSpec {
 public:
  float threshold;

  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no = -1) override;

  TA_BASEFUNS(ThreshLinBpUnitSpec, BpUnitSpec);
 public:
  void Copy_(const ThreshLinBpUnitSpec& cp) { threshold = cp.threshold; }
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};

/*
 * Adds a single threshold to the self-organizing unit spec, starting at 0 so that positive net
 * input passes through unchanged.
 */
#pragma once
// ThreshLinSoUnitSpec: threshold-linear activation, max(0, net - threshold).

#include "SoUnitSpec.h"

class ThreshLinSoUnitSpec : public SoUnitSpec {
 public:
  float threshold;

  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;

  TA_BASEFUNS(ThreshLinSoUnitSpec, SoUnitSpec);
 public:
  void Copy_(const ThreshLinSoUnitSpec& cp) { threshold = cp.threshold; }
 private:
  void Initialize() { threshold = 0.0f; }
  void Destroy() {}
};

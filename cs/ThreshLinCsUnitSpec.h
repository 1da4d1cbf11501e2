#pragma once
// ThreshLinCsUnitSpec: activation is the time-averaged net input above threshold, else 0.

#include "CsUnitSpec.h"

class ThreshLinCsUnitSpec : public CsUnitSpec {
 public:
  float threshold;   // net input below which the unit is off

  void Compute_Act_impl(CsUnit* u, int cycle, int phase) override;
  void InitLinks() override;

  TA_BASEFUNS(ThreshLinCsUnitSpec, CsUnitSpec);
 public:
  void Copy_(const ThreshLinCsUnitSpec& cp) { threshold = cp.threshold; }
 private:
  void Initialize();
  void Destroy() {}
};

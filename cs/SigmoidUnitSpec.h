#pragma once
// SigmoidUnitSpec: logistic activation within act_range, time-averaging either the net input
// or the activation by step.

#include "CsUnitSpec.h"

class SigmoidUnitSpec : public CsUnitSpec {
 public:
  enum TimeAvgType {
    ACTIVATION = 0,   // time-average the activations
    NET_INPUT = 1,    // time-average the net inputs
  };
  TimeAvgType time_avg;

  void Compute_Act_impl(CsUnit* u, int cycle, int phase) override;

  TA_BASEFUNS(SigmoidUnitSpec, CsUnitSpec);
 public:
  void Copy_(const SigmoidUnitSpec& cp) { time_avg = cp.time_avg; }
 private:
  void Initialize();
  void Destroy() {}
};

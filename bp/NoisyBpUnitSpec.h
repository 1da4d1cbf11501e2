#pragma once
// NoisyBpUnitSpec: sigmoid Bp units whose output carries a fresh draw of noise every step.

#include "BpUnitSpec.h"
#include "RandomSpec.h"

class NoisyBpUnitSpec : public BpUnitSpec {
 public:
  RandomSpec noise;   // what kind of noise to add to activations

  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;

  TA_BASEFUNS(NoisyBpUnitSpec, BpUnitSpec);
 public:
  void Copy_(const NoisyBpUnitSpec& cp) { noise = cp.noise; }
 private:
  void Initialize();
  void Destroy() {}
};

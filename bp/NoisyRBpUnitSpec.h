#pragma once
// NoisyRBpUnitSpec: recurrent backpropagation whose squashed output gets noise scaled by
// sqrt(dt) on every time step, before the activation range is applied.

#include "RBpUnitSpec.h"

class NoisyRBpUnitSpec : public RBpUnitSpec {
 public:
  RandomSpec noise;   // what kind of noise to add to activations
  float sqrt_dt;      // sqrt(dt), derived

  void Compute_Act_impl(RBpUnit* u, BpNetwork* net, int thread_no = -1) override;

  TA_BASEFUNS(NoisyRBpUnitSpec, RBpUnitSpec);
 public:
  void Copy_(const NoisyRBpUnitSpec& cp) { noise = cp.noise; sqrt_dt = cp.sqrt_dt; }
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};

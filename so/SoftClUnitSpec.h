#pragma once
// SoftClUnitSpec: the net input is the squared distance between input and weights, the
// activation a Gaussian of it.

#include "SoUnitSpec.h"

class SoftClUnitSpec : public SoUnitSpec {
 public:
  float var;           // variance of the Gaussian activation function
  float norm_const;    // normalization const for Gaussian
  float denom_const;   // denominator const for Gaussian

  // the distance net input, shared with the map unit spec
  static void Compute_DistNetin(Unit* u, Network* net);

  void Compute_Netin(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;

  TA_BASEFUNS(SoftClUnitSpec, SoUnitSpec);
 public:
  void Copy_(const SoftClUnitSpec& cp) {
    var = cp.var;
    norm_const = cp.norm_const;
    denom_const = cp.denom_const;
  }
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};

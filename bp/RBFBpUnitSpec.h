#pragma once
// RBFBpUnitSpec: radial-basis Bp units -- the net input is the squared distance between the
// sender activations and the weights, the activation a Gaussian of it.

#include "BpUnitSpec.h"

class RBFBpUnitSpec : public BpUnitSpec {
 public:
  float var;           // variance of Gaussian
  float norm_const;    // normalization const for Gaussian
  float denom_const;   // denominator const for Gaussian

  void Compute_Netin(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no = -1) override;

  TA_BASEFUNS(RBFBpUnitSpec, BpUnitSpec);
 public:
  void Copy_(const RBFBpUnitSpec& cp) {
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

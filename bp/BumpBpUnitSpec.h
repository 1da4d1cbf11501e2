#pragma once
// BumpBpUnitSpec: Bp units whose activation is a Gaussian bump of the net input.

#include "BpUnitSpec.h"

class BumpBpUnitSpec : public BpUnitSpec {
 public:
  float mean;        // mean of Gaussian
  float std_dev;     // std deviation of Gaussian
  float std_dev_r;   // reciprocal of std_dev

  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no = -1) override;

  TA_BASEFUNS(BumpBpUnitSpec, BpUnitSpec);
 public:
  void Copy_(const BumpBpUnitSpec& cp) {
    mean = cp.mean;
    std_dev = cp.std_dev;
    std_dev_r = cp.std_dev_r;
  }
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize() { mean = 0.0f; std_dev = 1.0f; std_dev_r = 1.0f; }
  void Destroy() {}
};

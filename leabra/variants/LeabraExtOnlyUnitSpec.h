#pragma once
// LeabraExtOnlyUnitSpec: a unit may become active only where its soft-clamped external
// input -- or, without external input, the activation of the first sender of its first
// projection -- reaches the sending threshold; the input gates the net input as a mask.

#include "LeabraUnitSpec.h"

class LeabraExtOnlyUnitSpec : public LeabraUnitSpec {
 public:
  void Compute_NetinInteg(LeabraUnit* u, LeabraNetwork* net, int thread_no) override;

  TA_BASEFUNS_NOCOPY(LeabraExtOnlyUnitSpec, LeabraUnitSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};

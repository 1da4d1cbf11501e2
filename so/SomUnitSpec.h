#pragma once
// SomUnitSpec: map units take the squared input-to-weight distance as net input.

#include "SoUnitSpec.h"

class SomUnitSpec : public SoUnitSpec {
 public:
  void Compute_Netin(Unit* u, Network* net, int thread_no = -1) override;

  TA_BASEFUNS(SomUnitSpec, SoUnitSpec);
 public:
  void Copy_(const SomUnitSpec&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};

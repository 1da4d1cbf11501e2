/*
 * Replaces the activation rule and leaves clamping, phases and learning to CsUnitSpec; the running
 * average lives in the unit's prv_net.
 */
#pragma once
// LinearCsUnitSpec: activation equals the time-averaged net input.

#include "CsUnitSpec.h"

class LinearCsUnitSpec : public CsUnitSpec {
 public:
  void Compute_Act_impl(CsUnit* u, int cycle, int phase) override;
  void InitLinks() override;

  TA_BASEFUNS(LinearCsUnitSpec, CsUnitSpec);
 public:
  void Copy_(const LinearCsUnitSpec&) {}
 private:
  void Initialize();
  void Destroy() {}
};

#pragma once
// IACUnitSpec: interactive activation and competition. Excitation drives the unit towards
// max, inhibition towards min, in proportion to the distance left; a continuous decay pulls
// it towards rest.

#include "CsUnitSpec.h"

class IACUnitSpec : public CsUnitSpec {
 public:
  float rest;    // rest level of activation
  float decay;   // continuous decay rate (1/gain)

  void Compute_Act_impl(CsUnit* u, int cycle, int phase) override;

  TA_BASEFUNS(IACUnitSpec, CsUnitSpec);
 public:
  void Copy_(const IACUnitSpec& cp) {
    rest = cp.rest;
    decay = cp.decay;
  }
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};

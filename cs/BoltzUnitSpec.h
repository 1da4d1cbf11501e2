#pragma once
// BoltzUnitSpec: binary stochastic unit; it turns on with the logistic probability of its
// net input over the (annealed) temperature.

#include "CsUnitSpec.h"

class BoltzUnitSpec : public CsUnitSpec {
 public:
  float temp;   // temperature (1/gain)

  void Compute_Act_impl(CsUnit* u, int cycle, int phase) override;
  bool ActDraws() const override { return true; }

  TA_BASEFUNS(BoltzUnitSpec, CsUnitSpec);
 public:
  void Copy_(const BoltzUnitSpec& cp) { temp = cp.temp; }
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize() { temp = 1.0f; }
  void Destroy() {}
};

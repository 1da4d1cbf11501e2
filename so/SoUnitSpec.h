#pragma once
// SoUnitSpec: base unit spec of the self-organizing family: linear activation of the usual
// dot-product net input.

#include "UnitSpec.h"

class SoUnitSpec : public UnitSpec {
 public:
  void Init_Acts(Unit* u, Network* net) override;
  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;
  virtual void Compute_AvgInAct(Unit* u, Network* net);

  void InitLinks() override;

  TA_BASEFUNS(SoUnitSpec, UnitSpec);
 public:
  void Copy_(const SoUnitSpec&) {}
 private:
  void Initialize();
  void Destroy() {}
};

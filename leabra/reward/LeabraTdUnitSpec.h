#pragma once
// LeabraTdUnitSpec: the unit spec of LeabraTdUnits. At the end of every trial it stores the
// trial's phase activations and folds the plus-phase activation into the trace.

#include "LeabraUnitSpec.h"

class LeabraTdUnitSpec : public LeabraUnitSpec {
 public:
  float lambda;   // decay of the trace from trial to trial (in principle it holds the discount too)

  void Init_Acts(Unit* u, Network* net) override;
  void Init_Weights(Unit* u, Network* net) override;
  void EncodeState(LeabraUnit* u, LeabraNetwork* net) override;

  TA_SIMPLE_BASEFUNS(LeabraTdUnitSpec, LeabraUnitSpec);
 private:
  void Initialize();
  void Destroy() {}
};

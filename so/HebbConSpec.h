#pragma once
// HebbConSpec: plain Hebbian learning -- the change is the product of the two activations.

#include "SoConSpec.h"

class HebbConSpec : public SoConSpec {
 public:
  static void C_Compute_dWt(float& dwt, float ru_act, float su_act) { dwt += ru_act * su_act; }
  void Compute_dWt(RecvCons* cg, Unit* ru, Network* net) override;

  TA_BASEFUNS(HebbConSpec, SoConSpec);
 public:
  void Copy_(const HebbConSpec&) {}
 private:
  void Initialize();
  void Destroy() {}
};

#pragma once
// SoftClConSpec: soft competitive learning -- every unit's weights move toward the input in
// proportion to its activation.

#include "SoConSpec.h"

class SoftClConSpec : public SoConSpec {
 public:
  static void C_Compute_dWt(float& dwt, float ru_act, float su_act, float wt) { dwt += ru_act * (su_act - wt); }
  void Compute_dWt(RecvCons* cg, Unit* ru, Network* net) override;

  TA_BASEFUNS(SoftClConSpec, SoConSpec);
 public:
  void Copy_(const SoftClConSpec&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};

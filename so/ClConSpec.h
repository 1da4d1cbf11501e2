#pragma once
// ClConSpec: competitive learning -- the receiver's weights move toward the input pattern
// normalised by the summed input activation.

#include "SoConSpec.h"

class ClConSpec : public SoConSpec {
 public:
  static void C_Compute_dWt(float& dwt, float ru_act, float su_act, float sum_in_act, float wt) {
    dwt += ru_act * (su_act / sum_in_act - wt);
  }
  void Compute_dWt(RecvCons* cg, Unit* ru, Network* net) override;

  TA_BASEFUNS(ClConSpec, SoConSpec);
 public:
  void Copy_(const ClConSpec&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};

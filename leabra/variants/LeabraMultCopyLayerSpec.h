#pragma once
// LeabraMultCopyLayerSpec: multiplicative gating. Each unit copies the activation of its one
// sender in the first projection, scaled by that of its one sender in the second.

#include "LeabraLayerSpec.h"

class LeabraMultCopyLayerSpec : public LeabraLayerSpec {
 public:
  bool one_minus;    // multiply by 1 - the gain (hook each option up to the other alternative)
  float mult_gain;   // gain on the multiplier's activation; the product saturates at 1

  virtual void Compute_MultCopyAct(LeabraLayer* lay, LeabraNetwork* net);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Compute_Inhib(LeabraLayer* lay, LeabraNetwork* net) override {}
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }

  TA_SIMPLE_BASEFUNS(LeabraMultCopyLayerSpec, LeabraLayerSpec);
 private:
  void Initialize() {
    one_minus = false;
    mult_gain = 1.0f;
  }
  void Destroy() {}
};

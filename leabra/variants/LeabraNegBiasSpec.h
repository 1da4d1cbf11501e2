#pragma once
// LeabraNegBiasSpec: a bias weight that learns only downwards; a decay pulls it back toward
// zero. Optionally the weight is updated as soon as its change is computed.

#include "LeabraBiasSpec.h"

class LeabraNegBiasSpec : public LeabraBiasSpec {
 public:
  float decay;       // rate of weight decay towards zero
  bool updt_immed;   // update the bias weight immediately when its change is computed

  void B_Compute_dWt_LeabraCHL(RecvCons* bias, LeabraUnit* u) override;
  void B_Compute_dWt_CtLeabraXCAL(RecvCons* bias, LeabraUnit* u, LeabraLayer* lay) override;
  void B_Compute_dWt_CtLeabraCAL(RecvCons* bias, LeabraUnit* u, LeabraLayer* lay) override;
  void B_Compute_Weights(RecvCons* bias, LeabraUnit* u) override;

  TA_SIMPLE_BASEFUNS(LeabraNegBiasSpec, LeabraBiasSpec);
 private:
  void Initialize() {
    decay = 0.0f;
    updt_immed = false;
  }
  void Destroy() {}
};

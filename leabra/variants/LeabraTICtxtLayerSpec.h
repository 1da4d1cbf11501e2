#pragma once
// LeabraTICtxtLayerSpec: a layer that copies, every cycle, a temporal-integration value of its
// one-to-one source layer, so those context values can be projected on like any activation.

#include "LeabraLayerSpec.h"

class LeabraTICtxtLayerSpec : public LeabraLayerSpec {
 public:
  enum TIActVal {
    DEEP_5B = 0,    // deep5b: the driver of the context values of the unit
    P_ACT_P = 1,    // p_act_p: the activation at the time of gating
    ACT_CTXT = 2,   // act_ctxt: the already mixed and normalised context net input
  };

  TIActVal act_val;              // which value to copy from the source layer
  bool pfc_gate_dynamic_updt;    // copy the source's current act once its PFC stripe has gated this trial

  virtual void Compute_ActFmSource(LeabraLayer* lay, LeabraNetwork* net);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }

  TA_SIMPLE_BASEFUNS(LeabraTICtxtLayerSpec, LeabraLayerSpec);
 private:
  void Initialize() {
    act_val = P_ACT_P;
    pfc_gate_dynamic_updt = false;
  }
  void Destroy() {}
};

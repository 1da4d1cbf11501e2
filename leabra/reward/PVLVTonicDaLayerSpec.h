#pragma once
// PVLVTonicDaLayerSpec: a display of the network's tonic dopamine level pvlv_tonic_da, clamped
// onto its units every cycle as a population code. It computes nothing else.

#include "PVLVLayerSpec.h"

class PVLVTonicDaLayerSpec : public PVLVLayerSpec {
 public:
  // clamps pvlv_tonic_da as the layer's value
  virtual void Clamp_Da(LeabraLayer* lay, LeabraNetwork* net);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void BuildUnits_Threads(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_NetinStats(LeabraLayer* lay, LeabraNetwork* net) override {}
  void Compute_Inhib(LeabraLayer* lay, LeabraNetwork* net) override {}
  void Compute_ApplyInhib(LeabraLayer* lay, LeabraNetwork* net) override { Clamp_Da(lay, net); }
  bool Compute_SRAvg_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  void HelpConfig() override;

  TA_SIMPLE_BASEFUNS(PVLVTonicDaLayerSpec, PVLVLayerSpec);
 private:
  void Initialize();
  void Destroy() {}
};

#pragma once
// PVrLayerSpec: the reward-detection layer. It learns when primary values (reward or
// punishment) are to be expected, whatever their value, and during the first phase of every
// trial publishes its decision as the network's pv_detected (and its value as pvlv_pvr),
// which gates the rest of PVLV.

#include "PVDetectSpec.h"
#include "PVLVLayerSpec.h"

class PVrLayerSpec : public PVLVLayerSpec {
 public:
  PVDetectSpec pv_detect;   // detect if a primary reward is expected based on the PVr value

  virtual void Compute_PVPlusPhaseDwt(LeabraLayer* lay, LeabraNetwork* net);
  virtual bool Compute_PVDetect(LeabraLayer* lay, LeabraNetwork* net);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_SRAvg_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  void Compute_dWt_Layer_pre(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return LastPhase(net); }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return LastPhase(net); }
  void HelpConfig() override;

  TA_SIMPLE_BASEFUNS(PVrLayerSpec, PVLVLayerSpec);
 private:
  void Initialize() { PVInit(); }
  void Destroy() {}
};

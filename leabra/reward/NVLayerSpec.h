#pragma once
// NVLayerSpec: the novelty-value layer. It starts near 1 (its bias) and learns on every trial
// to produce 0 for the inputs it sees; its value above a threshold, as a change from the
// previous trial, is the novelty dopamine.

#include "NVSpec.h"
#include "PVLVLayerSpec.h"

class NVLayerSpec : public PVLVLayerSpec {
 public:
  NVSpec nv;   // novelty value specs

  virtual float Compute_NVDa_raw(LeabraLayer* lay, LeabraNetwork* net);
  virtual float Compute_NVDa(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_NVPlusPhaseDwt(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Update_NVPrior(LeabraLayer* lay, LeabraNetwork* net);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  void PostSettle(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_SRAvg_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  void Compute_dWt_Layer_pre(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return LastPhase(net); }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return LastPhase(net); }
  void HelpConfig() override;

  TA_SIMPLE_BASEFUNS(NVLayerSpec, PVLVLayerSpec);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};

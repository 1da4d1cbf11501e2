#pragma once
// DRNLayerSpec: the dorsal raphe nucleus. It keeps a slowly integrated serotonin level driven
// by bad primary-value outcomes and bodily-state inputs (optionally by their balance against
// the good ones), shows it in its units, publishes it as the network's pvlv_sev and sends it,
// times se_gain, into the sev of every unit its units project to.

#include "DRN5htSpec.h"
#include "LeabraLayerSpec.h"

class DRNLayerSpec : public LeabraLayerSpec {
 public:
  DRN5htSpec se;   // parameters for computing serotonin values

  // sends each unit's activation, times se_gain, into the sev of the units it projects to
  virtual void Send_Se(LeabraLayer* lay, LeabraNetwork* net);
  // integrates the serotonin level from the PV and bodily-state layers it receives from
  virtual void Compute_Se(LeabraLayer* lay, LeabraNetwork* net);

  void Defaults_impl() override;
  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Init_Weights(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_NetinStats(LeabraLayer* lay, LeabraNetwork* net) override {}
  void Compute_Inhib(LeabraLayer* lay, LeabraNetwork* net) override {}
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_SRAvg_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  void HelpConfig() override;

  TA_SIMPLE_BASEFUNS(DRNLayerSpec, LeabraLayerSpec);
 private:
  void Initialize();
  void Destroy() {}
};

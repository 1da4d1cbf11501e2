#pragma once
// CA1LayerSpec: switches CA1's inputs through the theta phases -- EC_in alone during the
// auto-encoder part, CA3 (and EC_in only when testing) during recall, EC_in in the plus
// phase -- and records act_mid for the encoder.

#include "ThetaPhaseLayerSpec.h"

class CA1LayerSpec : public ThetaPhaseLayerSpec {
 public:
  float recall_decay;   // proportion of the layer state decayed at the start of recall
  bool use_test_mode;   // when testing, keep EC_in -> CA1 on and do not decay at recall

  // CA3 -> CA1 on (all of CA1's scales recomputed) or off (its scale set to 0)
  virtual void ModulateCA3Prjn(LeabraLayer* lay, LeabraNetwork* net, bool ca3_on);
  // EC_in -> CA1 on or off, likewise
  virtual void ModulateECinPrjn(LeabraLayer* lay, LeabraNetwork* net, bool ecin_on);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Settle_Init_Layer(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_MidMinus(LeabraLayer* lay, LeabraNetwork* net) override {}

  TA_SIMPLE_BASEFUNS(CA1LayerSpec, ThetaPhaseLayerSpec);
 private:
  void ModulatePrjn(LeabraLayer* lay, LeabraNetwork* net, TypeDef* src_spec, bool on);
  void Initialize();
  void Destroy() {}
};

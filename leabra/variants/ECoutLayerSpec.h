#pragma once
// ECoutLayerSpec: entorhinal output layers. In the plus phase the layer is clamped to its
// EC_in sender's activations every cycle; act_mid is kept from the auto-encoder part.

#include "ThetaPhaseLayerSpec.h"

class ECoutLayerSpec : public ThetaPhaseLayerSpec {
 public:
  // copy EC_in's act_eq into the live units of this layer, unit by unit
  virtual void ClampFromECin(LeabraLayer* lay, LeabraNetwork* net);

  void Defaults_impl() override;
  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  // act_mid is this spec's own: the network's mid-minus step must not overwrite it
  void Compute_MidMinus(LeabraLayer* lay, LeabraNetwork* net) override {}

  TA_BASEFUNS_NOCOPY(ECoutLayerSpec, ThetaPhaseLayerSpec);
 private:
  void ECoutDefaults();
  void Initialize() { ECoutDefaults(); }
  void Destroy() {}
};

#pragma once
// ECinLayerSpec: entorhinal input layers; records act_mid at the end of the auto-encoder part.

#include "ThetaPhaseLayerSpec.h"

class ECinLayerSpec : public ThetaPhaseLayerSpec {
 public:
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;

  TA_BASEFUNS_NOCOPY(ECinLayerSpec, ThetaPhaseLayerSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};

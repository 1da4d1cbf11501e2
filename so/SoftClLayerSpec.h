#pragma once
// SoftClLayerSpec: soft competition -- the layer's activations are rescaled to share the
// activation range.

#include "SoLayerSpec.h"

class SoftClLayerSpec : public SoLayerSpec {
 public:
  void Compute_Act_post(SoLayer* lay, Network* net) override;

  TA_BASEFUNS(SoftClLayerSpec, SoLayerSpec);
 public:
  void Copy_(const SoftClLayerSpec&) {}
 private:
  void Initialize() { netin_type = MIN_NETIN_WINS; }
  void Destroy() {}
};

#pragma once
// ClLayerSpec: winner-take-all -- the unit with the largest net input takes the maximum
// activation, every other the minimum.

#include "SoLayerSpec.h"

class ClLayerSpec : public SoLayerSpec {
 public:
  void Compute_Act_post(SoLayer* lay, Network* net) override;

  TA_BASEFUNS(ClLayerSpec, SoLayerSpec);
 public:
  void Copy_(const ClLayerSpec&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};

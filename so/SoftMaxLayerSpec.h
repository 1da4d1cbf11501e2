#pragma once
// SoftMaxLayerSpec: soft-max of the layer's net inputs across its activation range.

#include "SoLayerSpec.h"

class SoftMaxLayerSpec : public SoLayerSpec {
 public:
  float softmax_gain;   // gain of the softmax function

  void Compute_Act_post(SoLayer* lay, Network* net) override;

  TA_BASEFUNS(SoftMaxLayerSpec, SoLayerSpec);
 public:
  void Copy_(const SoftMaxLayerSpec& cp) { softmax_gain = cp.softmax_gain; }
 private:
  void Initialize() { softmax_gain = 1.0f; }
  void Destroy() {}
};

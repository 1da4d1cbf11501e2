#pragma once
// LViLayerSpec: the inhibitory, slow learned-value layer. It works exactly as the LVe layer and
// is told apart from it by its type; it publishes its value as the network's pvlv_lvi.

#include "LVeLayerSpec.h"

class LViLayerSpec : public LVeLayerSpec {
 public:
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;

  TA_SIMPLE_BASEFUNS(LViLayerSpec, LVeLayerSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};

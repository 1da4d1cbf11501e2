#pragma once
// ThalLayerSpec: the dorsal and ventral (reticular) thalamus as it interacts with cortex. Every
// cycle each unit's activation goes into the thal value of the units it projects to, which the
// unit spec's thalamus-dependent parameters read. The layer never learns.

#include "LeabraLayerSpec.h"

class ThalLayerSpec : public LeabraLayerSpec {
 public:
  // each live unit's act into the thal of the units it sends to
  virtual void Send_Thal(LeabraLayer* lay, LeabraNetwork* net);

  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_SRAvg_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }

  TA_BASEFUNS_NOCOPY(ThalLayerSpec, LeabraLayerSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};

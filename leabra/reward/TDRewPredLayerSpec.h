#pragma once
// TDRewPredLayerSpec: predicts future reward V. The minus phase shows again the prediction made
// at the end of the previous trial, V(t); the plus phase settles freely on V(t+1); at the end of
// the trial the plus-phase state becomes the learning target V(t) + td, td being the dopamine
// value of the second unit of each group (filled by the TD layer).

#include "ScalarValLayerSpec.h"

class TDRewPredLayerSpec : public ScalarValLayerSpec {
 public:
  // each live unit of the group keeps its act_eq in misc_1
  virtual void Compute_SavePred(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  // each live unit of the group takes its saved value as clamped input
  virtual void Compute_ClampPred(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  virtual void Compute_ClampPrev(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_TdPlusPhase(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_TdPlusPhase_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Init_Acts(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) override;
  void PostSettle(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  void HelpConfig() override;

  TA_SIMPLE_BASEFUNS(TDRewPredLayerSpec, ScalarValLayerSpec);
 private:
  void Initialize();
  void Destroy() {}
};

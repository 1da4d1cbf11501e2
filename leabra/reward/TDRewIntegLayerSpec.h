#pragma once
// TDRewIntegLayerSpec: shows V(t) in the minus phase and discount x V(t+1) + r(t) in the plus
// phase, reading the prediction and the external reward from its marker projections every
// cycle. It never learns.

#include "ScalarValLayerSpec.h"
#include "TDRewIntegSpec.h"

class TDRewIntegLayerSpec : public ScalarValLayerSpec {
 public:
  TDRewIntegSpec rew_integ;   // discount and the form of the combination

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Compute_ApplyInhib(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_SRAvg_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  void HelpConfig() override;

  TA_SIMPLE_BASEFUNS(TDRewIntegLayerSpec, ScalarValLayerSpec);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};

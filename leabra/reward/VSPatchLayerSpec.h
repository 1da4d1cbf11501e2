#pragma once
// VSPatchLayerSpec: ventral-striatum patch units, direct (from negative valence) and indirect
// (from positive valence). A MarkerConSpec projection from a PV driver unit sets each unit's
// plus-phase activation; the other projections learn (delta rule) to predict it in the minus
// phase.

#include "LeabraLayerSpec.h"

class VSPatchLayerSpec : public LeabraLayerSpec {
 public:
  // each live unit's act_p = the current act of the sender of its first marker group
  virtual void Compute_PVPlus(LeabraLayer* lay, LeabraNetwork* net);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void PostSettle(LeabraLayer* lay, LeabraNetwork* net) override;
  void HelpConfig() override;

  TA_SIMPLE_BASEFUNS(VSPatchLayerSpec, LeabraLayerSpec);
 private:
  void Initialize();
  void Destroy() {}
};

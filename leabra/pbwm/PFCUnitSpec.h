#pragma once
// PFCUnitSpec: the units of PFC layers. With the stripe records of their PFC layer they replace
// their deep context only when the stripe gates, otherwise maintain it (with drift and decay),
// and clear it after the maximum maintenance. p_act_p holds the activation at the time of
// gating; misc_1 is 1 when the stripe gated on the last trial.

#include "LeabraUnitSpec.h"

class PBWMUnGpData;
class PFCLayerSpec;

class PFCUnitSpec : public LeabraUnitSpec {
 public:
  // the stripe record of u in its PFC layer and that layer's spec; null for a lesioned layer or
  // a layer that is not a PFC layer
  virtual PBWMUnGpData* PFCUnGpData(LeabraUnit* u, LeabraNetwork* net, PFCLayerSpec*& pfcls);

  void Trial_Init_Unit(LeabraUnit* u, LeabraNetwork* net, int thread_no) override;
  void Compute_NetinScale(LeabraUnit* u, LeabraNetwork* net, float savg) override;
  void PostSettle(LeabraUnit* u, LeabraNetwork* net) override;
  void TI_Compute_CtxtAct(LeabraUnit* u, LeabraNetwork* net) override;

  TA_BASEFUNS_NOCOPY(PFCUnitSpec, LeabraUnitSpec);
 protected:
  void Defaults_impl() override;
 private:
  void Defaults_init();
  void Initialize() { Defaults_init(); }
  void Destroy() {}
};

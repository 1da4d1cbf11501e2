#pragma once
// AdaptISpec: adaptation of the kWTA point or of the inhibitory (and leak) conductance.

#include "SpecMemberBase.h"

class AdaptISpec : public SpecMemberBase {
 public:
  enum AdaptType {
    NONE = 0,
    KWTA_PT = 1,
    G_BAR_I = 2,
    G_BAR_IL = 3,
  };

  AdaptType type;              // what to adapt
  float tol;                   // tolerance around the target activity before adapting
  float p_dt;                  // rate of changing the adapted parameter
  float mx_d;                  // largest deviation allowed from the starting value, as a proportion
  float l;                     // share of the activity error given to the leak conductance (G_BAR_IL)
  float a_dt;                  // rate of the running average activity that drives KWTA_PT

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(AdaptISpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    type = NONE;
    Defaults_init();
  }
  void Defaults_init() {
    tol = 0.02f;
    p_dt = 0.1f;
    mx_d = 0.9f;
    l = 0.2f;
    a_dt = 0.005f;
  }
  void Destroy() {}
};

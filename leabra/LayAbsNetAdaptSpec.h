#pragma once
// LayAbsNetAdaptSpec: adaptation of the projections' absolute weight scale from the time-averaged maximum net input.

#include "SpecMemberBase.h"

class LayAbsNetAdaptSpec : public SpecMemberBase {
 public:
  bool on;                     // adapt
  float trg_net;               // target maximum net input
  float tol;                   // no adaptation while the difference is below this
  float abs_lrate;             // rate of changing the projections' wt_scale.abs

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(LayAbsNetAdaptSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    on = false;
    Defaults_init();
  }
  void Defaults_init() {
    trg_net = 0.5f;
    tol = 0.1f;
    abs_lrate = 0.2f;
  }
  void Destroy() {}
};

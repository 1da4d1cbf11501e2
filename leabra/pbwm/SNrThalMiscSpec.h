#pragma once
// SNrThalMiscSpec: the gating threshold and the window of cycles in which the stripes of an
// SNr/thalamus layer may fire Go.

#include "SpecMemberBase.h"

class SNrThalMiscSpec : public SpecMemberBase {
 public:
  float go_thr;    // act_eq a stripe's unit must reach to fire Go
  int min_cycle;   // first ct_cycle on which a stripe can gate
  int max_cycle;   // last ct_cycle on which a stripe can gate (inclusive)

  TA_SIMPLE_BASEFUNS(SNrThalMiscSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Defaults_init() {
    go_thr = 0.5f;
    min_cycle = 20;
    max_cycle = 25;
  }
  void Initialize() { Defaults_init(); }
  void Destroy() {}
};

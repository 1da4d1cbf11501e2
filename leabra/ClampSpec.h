#pragma once
// ClampSpec: hard or soft clamping of a layer's external input.

#include "SpecMemberBase.h"

class ClampSpec : public SpecMemberBase {
 public:
  bool hard;                   // hard clamping: activation is set to the input at the start of settling; else soft clamping
  float gain;                  // soft-clamp gain
  bool max_plus;               // in the plus phase, clamp targets to the minus-phase maximum plus plus
  float plus;                  // the amount added to the minus-phase maximum
  float min_clamp;             // lowest clamp value in that scheme
  float minus_targ_gain;       // share of the target added to the net input in the minus phase

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(ClampSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    hard = true;
    Defaults_init();
  }
  void Defaults_init() {
    gain = 0.2f;
    max_plus = false;
    plus = 0.01f;
    min_clamp = 0.5f;
    minus_targ_gain = 0.0f;
  }
  void Destroy() {}
};

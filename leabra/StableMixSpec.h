#pragma once
// StableMixSpec: the effective weight as a mix of a consolidated stable weight and the
// learning weight.

#include "SpecMemberBase.h"

class StableMixSpec : public SpecMemberBase {
 public:
  float stable_pct;      // share of the stable weight in the effective weight (0 is off)
  float learn_pct;       // 1 - stable_pct (derived)
  bool cos_diff_lrate;   // XCAL learning rate times the receiving layer's cos_diff_lrate

  float EffWt(float swt, float lwt) const { return swt * stable_pct + lwt * learn_pct; }

  taString GetTypeDecoKey() const override { return "ConSpec"; }

  TA_SIMPLE_BASEFUNS(StableMixSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override {
    learn_pct = 1.0f - stable_pct;
    inherited::UpdateAfterEdit_impl();
  }
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    cos_diff_lrate = false;
    Defaults_init();
  }
  void Defaults_init() {
    stable_pct = 0.0f;
    learn_pct = 1.0f;
  }
  void Destroy() {}
};

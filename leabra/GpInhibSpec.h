#pragma once
// GpInhibSpec: how inhibition is pooled among the layers of a layer group or the unit groups of a layer.

#include "SpecMemberBase.h"

class GpInhibSpec : public SpecMemberBase {
 public:
  bool on;                     // pool inhibition at this level
  bool fffb;                   // layer-level feed-forward/feedback inhibition as a floor under each group inhibition
  float lay_gi;                // gain of that layer-level inhibition
  float gp_g;                  // share with which each item inhibition enters the pooled maximum
  float self_g;                // gain on a unit group own inhibition when applied to its units
  bool diff_act_pct;           // multiply the layer expected activity by act_pct_mult
  float act_pct_mult;          // that multiplier
  bool pct_fm_frac;            // derive act_pct_mult as 1 / act_denom
  float act_denom;             // the denominator

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(GpInhibSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    on = false;
    fffb = false;
    lay_gi = 2.0f;
    gp_g = 0.5f;
    diff_act_pct = false;
    act_pct_mult = 0.5f;
    pct_fm_frac = false;
    act_denom = 3.0f;
    Defaults_init();
  }
  void Defaults_init() {
    self_g = 1.0f;
    Derive();
  }
  void Derive();
  void Destroy() {}
};

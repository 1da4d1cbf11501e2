#pragma once
// NVSpec: the parameters of novelty-value learning and its dopamine.

#include "SpecMemberBase.h"

class NVSpec : public SpecMemberBase {
 public:
  float da_gain;          // gain on the novelty dopamine
  float val_thr;          // NV value below which the value counts as zero
  float prior_gain;       // share of the prior NV delta subtracted from the current one
  bool er_reset_prior;    // an external reward resets the prior (absorbing reward)

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(NVSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() { Defaults_init(); }
  void Defaults_init() {
    da_gain = 0.0f;
    val_thr = 0.1f;
    prior_gain = 1.0f;
    er_reset_prior = true;
  }
  void Destroy() {}
};

#pragma once
// SpikeFunSpec: the alpha function of spike-driven conductances and the rate-equivalent of spikes; the
// divisions the per-cycle code needs are derived after each edit.

#include "SpecMemberBase.h"
#include "taMath_float.h"

class SpikeFunSpec : public SpecMemberBase {
 public:
  float rise;                  // rise time of the alpha function in cycles; 0 = decay only
  float decay;                 // decay time in cycles; 0 = delta function
  float g_gain;                // multiplier of spike-generated conductances
  int window;                  // spike integration window in cycles
  float eq_gain;               // gain from spike rate to act_eq: act_eq = eq_gain * spikes / cycles
  float eq_dt;                 // if non-zero, act_eq is a running average with this rate
  float gg_decay;              // g_gain / decay
  float gg_decay_sq;           // g_gain / decay^2
  float gg_decay_rise;         // g_gain / (decay - rise)
  float oneo_decay;            // 1 / decay
  float oneo_rise;             // 1 / rise (1 when rise is 0)

  // the conductance t cycles after a spike
  float ComputeAlpha(float t) const {
    if (decay == 0.0f) return t == 0.0f ? g_gain : 0.0f;
    if (rise == 0.0f) return gg_decay * taMath_float::exp_fast(-t * oneo_decay);
    if (rise == decay) return t * gg_decay_sq * taMath_float::exp_fast(-t * oneo_decay);
    return gg_decay_rise * (taMath_float::exp_fast(-t * oneo_decay) - taMath_float::exp_fast(-t * oneo_rise));
  }

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(SpikeFunSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    Defaults_init();
  }
  void Defaults_init() {
    rise = 0.0f;
    decay = 5.0f;
    g_gain = 9.0f;
    window = 3;
    eq_gain = 8.0f;
    eq_dt = 0.02f;
    gg_decay = 1.8f;
    gg_decay_sq = 0.36f;
    gg_decay_rise = 1.8f;
    oneo_decay = 0.2f;
    oneo_rise = 1.0f;
    Derive();
  }
  void Derive();
  void Destroy() {}
};

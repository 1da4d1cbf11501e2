#pragma once
// ActAdaptSpec: the adaptation current driven by the membrane potential and by spiking.

#include "SpecMemberBase.h"

class ActAdaptSpec : public SpecMemberBase {
 public:
  bool on;                     // apply adaptation
  float dt;                    // rate of the adaptation variable
  float vm_gain;               // gain of the membrane potential on adaptation
  float spike_gain;            // added per spike; for rate code weighted by act
  int interval;                // cycles (trials when trials is set) between applications of spike_gain in rate code
  bool trials;                 // update at trial level only (not for SPIKE)
  float dt_time;               // 1 / dt

  // the continuous change from the membrane potential, before the spike term
  float Compute_dAdapt(float vm, float e_rev_l, float adapt) const { return ((vm - e_rev_l) * vm_gain - adapt) * dt; }

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(ActAdaptSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    on = false;
    Defaults_init();
  }
  void Defaults_init() {
    dt = 0.007f;
    vm_gain = 0.04f;
    spike_gain = 0.00805f;
    interval = 10;
    trials = false;
    dt_time = 142.85713f;
    Derive();
  }
  void Derive();
  void Destroy() {}
};

#pragma once
// SpikeMiscSpec: the rest of the spiking model: exponential onset, spike threshold and reset, refractory
// period, clamped-input spiking and the dendritic potential.

#include "SpecMemberBase.h"

class SpikeMiscSpec : public SpecMemberBase {
 public:
  enum ClampType {
    POISSON = 0,
    UNIFORM = 1,
    REGULAR = 2,
    CLAMPED = 3,
  };

  float exp_slope;             // slope of the exponential spike-onset current above act.thr; 0 switches it off
  float spk_thr;               // membrane potential that triggers a spike
  float clamp_max_p;           // maximum spike probability of a hard-clamped input unit, multiplied by its ext
  ClampType clamp_type;        // how clamped inputs generate spikes
  float vm_r;                  // membrane potential after a spike
  int t_r;                     // refractory period in cycles after a spike
  float vm_dend;               // added to the unit's vm_dend at every spike
  float vm_dend_dt;            // decay rate of vm_dend
  float vm_dend_time;          // 1 / vm_dend_dt

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(SpikeMiscSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    Defaults_init();
  }
  void Defaults_init() {
    exp_slope = 0.02f;
    spk_thr = 1.2f;
    clamp_max_p = 0.12f;
    clamp_type = REGULAR;
    vm_r = 0.3f;
    t_r = 6;
    vm_dend = 0.3f;
    vm_dend_dt = 0.16f;
    vm_dend_time = 6.25f;
    Derive();
  }
  void Derive();
  void Destroy() {}
};

#pragma once
// gdPVLVDaSpec: how the VTA combines bursts, dips and primary value into dopamine.

#include "SpecMemberBase.h"

class gdPVLVDaSpec : public SpecMemberBase {
 public:
  float da_gain;      // multiplier for the dopamine values
  float tonic_da;     // tonic level added to the phasic value in the units' activations
  float burst_gain;   // gain on bursts from PPTg
  float dip_gain;     // gain on dips from LHbRMTg
  float pv_gain;      // gain on the positive PV minus VS patch indirect signal
  float pv_thr;       // positive PV activity at or above which a primary value is detected
  float vsp_thr;      // VS patch indirect activity at or above which a primary value is detected

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(gdPVLVDaSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() { Defaults_init(); }
  void Defaults_init() {
    da_gain = 1.0f;
    tonic_da = 0.0f;
    burst_gain = 1.0f;
    dip_gain = 1.0f;
    pv_gain = 1.0f;
    pv_thr = 0.1f;
    vsp_thr = 0.1f;
  }
  void Destroy() {}
};

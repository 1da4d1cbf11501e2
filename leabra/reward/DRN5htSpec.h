#pragma once
// DRN5htSpec: the serotonin level of the DRN: baseline, gain and integration rates.

#include "SpecMemberBase.h"

class DRN5htSpec : public SpecMemberBase {
 public:
  float se_base;       // baseline serotonin level, also its floor
  float se_gain;       // multiplier on serotonin as it is sent to other layers
  float se_pv_dt;      // rate of integrating PV outcome values
  float se_state_dt;   // rate of integrating bodily-state values (typically much slower)
  bool sub_pos;        // subtract the positive values (else only the negative ones count)

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(DRN5htSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() { Defaults_init(); }
  void Defaults_init() {
    se_base = 0.1f;
    se_gain = 1.0f;
    se_pv_dt = 0.05f;
    se_state_dt = 0.005f;
    sub_pos = false;
  }
  void Destroy() {}
};

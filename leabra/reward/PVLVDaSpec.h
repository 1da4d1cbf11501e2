#pragma once
// PVLVDaSpec: how the PVLV dopamine layer combines its inputs.

#include "SpecMemberBase.h"

class PVLVDaSpec : public SpecMemberBase {
 public:
  float da_gain;    // multiplier for the dopamine values
  float tonic_da;   // tonic level added to the dopamine in the layer's activations
  float pv_gain;    // extra gain on PV dopamine, which can be much larger than LV dopamine
  bool add_pv_lv;   // with reward expected or delivered, add PV and LV dopamine (else PV only)

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(PVLVDaSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() { Defaults_init(); }
  void Defaults_init() {
    da_gain = 1.0f;
    tonic_da = 0.0f;
    pv_gain = 1.0f;
    add_pv_lv = false;
  }
  void Destroy() {}
};

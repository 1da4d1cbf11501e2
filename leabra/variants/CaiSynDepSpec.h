#pragma once
// CaiSynDepSpec: depression of synaptic efficacy through postsynaptic calcium: calcium rises
// with joint sender-receiver activity and decays; above a threshold it scales the weight down.

#include "SpecMemberBase.h"

class CaiSynDepSpec : public SpecMemberBase {
 public:
  float ca_inc;              // time constant for increases in the calcium value
  float ca_dec;              // time constant for decreases in the calcium value
  float sd_ca_thr;           // depression only when the calcium value exceeds this threshold
  float sd_ca_gain;          // multiplier on the calcium value for computing depression
  float sd_ca_thr_rescale;   // sd_ca_gain / (1 - sd_ca_thr) (derived)

  void CaUpdt(float& cai, float ru_act, float su_act) const {
    const float drive = ru_act * su_act;
    cai += ca_inc * (1.0f - cai) * drive - ca_dec * cai;
  }
  float SynDep(float cai) const {
    if (cai <= sd_ca_thr) return 1.0f;
    const float f = (float)(1.0 - ((double)cai - (double)sd_ca_thr) * (double)sd_ca_thr_rescale);
    return f * f;
  }

  taString GetTypeDecoKey() const override { return "ConSpec"; }
  TA_SIMPLE_BASEFUNS(CaiSynDepSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Defaults_init() {
    ca_inc = 0.2f;
    ca_dec = 0.2f;
    sd_ca_thr = 0.2f;
    sd_ca_gain = 0.3f;
    sd_ca_thr_rescale = 0.375f;
  }
  void Initialize() { Defaults_init(); }
  void Destroy() {}
};

#pragma once
// XCALSpikeSpec: the synapse model of spike-based XCAL, in normalised units: every calcium
// constant is its physiological value divided by ca_norm.

#include "SpecMemberBase.h"

class XCALSpikeSpec : public SpecMemberBase {
 public:
  bool ss_sr;        // product of the super-short activation averages instead of the calcium simulation
  float ca_norm;     // normalisation factor: all calcium constants are divided by it
  float k_ca;        // 0.3 / ca_norm: calcium giving 50% inhibition of maximal NMDA activity
  float ca_vgcc;     // 1.3 / ca_norm: calcium influx from receiver spiking
  float ca_v_nmda;   // 0.0223 / ca_norm: calcium influx from voltage-driven NMDA activation
  float ca_nmda;     // 0.5 / ca_norm: calcium influx from NMDA not driven by the membrane potential
  float ca_dt;       // time constant (ms) of calcium decay
  float ca_rate;     // 1 / ca_dt
  float ca_off;      // offset subtracted from calcium (clipped at zero) for learning
  float nmda_dt;     // time constant (ms) of NMDA conductance decay
  float nmda_rate;   // 1 / nmda_dt

  // one millisecond of the synapse: increments from the old values, then the cascade
  void Step(float& sravg_ss, float& sravg_s, float& sravg_m, float& nmda, float& ca, bool su_spike, bool ru_spike,
            float ru_vm_dend, float ss_dt, float s_dt, float m_dt) const {
    float dnmda = -nmda * nmda_rate;
    if (su_spike) dnmda += k_ca / (k_ca + ca);
    float dca = (ru_vm_dend * ca_v_nmda + ca_nmda) * nmda - ca * ca_rate;
    if (ru_spike) dca += ca_vgcc;
    nmda += dnmda;
    ca += dca;
    const float ca_lrn = ca - ca_off > 0.0f ? ca - ca_off : 0.0f;
    sravg_ss += (ca_lrn - sravg_ss) * ss_dt;
    sravg_s += (sravg_ss - sravg_s) * s_dt;
    sravg_m += (sravg_s - sravg_m) * m_dt;
  }

  taString GetTypeDecoKey() const override { return "ConSpec"; }
  TA_SIMPLE_BASEFUNS(XCALSpikeSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Defaults_init() {
    ss_sr = false;
    ca_norm = 5.0f;
    k_ca = 0.06f;
    ca_vgcc = 0.26f;
    ca_v_nmda = 0.00446f;
    ca_nmda = 0.1f;
    ca_dt = 20.0f;
    ca_rate = 0.05f;
    ca_off = 0.1f;
    nmda_dt = 40.0f;
    nmda_rate = 0.025f;
  }
  void Initialize() { Defaults_init(); }
  void Destroy() {}
};

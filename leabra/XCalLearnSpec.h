#pragma once
// XCalLearnSpec: the XCAL weight-change function -- a linear function of the synaptic
// activation around an adaptive threshold that mixes an error-driven (medium time-scale) and
// a self-organising (long time-scale) term, turning back towards zero below the threshold.

#include "SpecMemberBase.h"
#include "taMisc.h"

class XCalLearnSpec : public SpecMemberBase {
 public:
  enum ThrLMix {
    X_COS_DIFF = 0,   // long share scaled by 1 - the receiving layer's cos_diff_avg (hidden layers only)
    X_ERR = 1,        // long share scaled by the connection's |short - medium| product
    L_MIX = 2,        // the long share as given
  };

  ThrLMix l_mix;       // how the effective long share of the threshold is computed
  float thr_l_mix;     // share of the long time-scale term in the threshold
  float thr_m_mix;     // 1 - thr_l_mix (derived)
  float s_mix;         // share of the short time-scale product in the synaptic activation
  float m_mix;         // 1 - s_mix (derived)
  float d_rev;         // where, as a proportion of the threshold, the change turns back to 0
  float d_thr;         // synaptic activation below which nothing changes
  float d_rev_ratio;   // -(1 - d_rev) / d_rev: slope of the depression ramp (derived)

  float dWtFun(float srval, float thr_p) const {
    if (srval < d_thr) return 0.0f;
    if (srval > thr_p * d_rev) return srval - thr_p;
    return srval * d_rev_ratio;
  }
  float dWtFun_dgain(float srval, float thr_p, float d_gain) const {
    if (srval < d_thr) return 0.0f;
    if (srval >= thr_p) return srval - thr_p;
    if (srval > thr_p * d_rev) return (srval - thr_p) * d_gain;
    return srval * d_gain * d_rev_ratio;
  }
  // symmetric soft bounding; 2 w (1 - w) equals the one-sided bound at w = .5
  float SymSbFun(float wt_val) const { return 2.0f * wt_val * (1.0f - wt_val); }

  taString GetTypeDecoKey() const override { return "ConSpec"; }

  TA_SIMPLE_BASEFUNS(XCalLearnSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() { Defaults_init(); }
  void Defaults_init() {
    // files from before the cosine-difference mix keep the plain long mix
    const bool old_file = taMisc::is_loading && !taMisc::loading_version.GtEq(6, 3, 4);
    l_mix = old_file ? L_MIX : X_COS_DIFF;
    thr_l_mix = old_file ? 0.01f : 0.05f;
    s_mix = 0.9f;
    d_rev = 0.1f;
    d_thr = 0.0001f;
    Derive();
  }
  void Derive() {
    thr_m_mix = 1.0f - thr_l_mix;
    m_mix = 1.0f - s_mix;
    d_rev_ratio = d_rev > 0.0f ? -(1.0f - d_rev) / d_rev : -1.0f;
  }
  void Destroy() {}
};

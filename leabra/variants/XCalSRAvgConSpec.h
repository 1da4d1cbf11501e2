#pragma once
// XCalSRAvgConSpec: XCAL learning from the sender-receiver activation products averaged per
// connection (sravg_s, sravg_m of LeabraSRAvgCon) in place of the products of the two units'
// own averages. The network accumulates those per-connection averages only under CAL or with
// ct_sravg.force_con, so the configuration check insists on both the connection type and,
// under XCAL, the forced averaging.

#include "LeabraConSpec.h"

class XCalSRAvgConSpec : public LeabraConSpec {
 public:
  // one connection: srs from the normalised averages, thr from the long-term term a * b
  void C_Compute_dWt_CtLeabraXCAL_trial(float& dwt, float sravg_s, float sravg_m, float s_nrm, float m_nrm, float a,
                                        float b) const {
    C_dWt_SRAvg(xcal, cur_lrate, dwt, s_nrm * sravg_s, m_nrm * sravg_m, a * b);
  }
  // the connection-average XCAL change shared by the specs that learn this way: srs_s and
  // srs_m are the (normalised) averages, thr_l the long time-scale threshold term
  static void C_dWt_SRAvg(const XCalLearnSpec& xc, float lrate, float& dwt, float srs_s, float srs_m, float thr_l) {
    const float srs = srs_s * xc.s_mix + srs_m * xc.m_mix;
    if (xc.d_thr > srs) return;
    const float thr = thr_l + srs_m * xc.thr_m_mix;
    dwt += lrate * (srs > thr * xc.d_rev ? srs - thr : srs * xc.d_rev_ratio);
  }
  // the weight changes of one sending group from its sravg_s / sravg_m arrays (a group
  // built with too few connection variables changes nothing)
  static void Compute_dWt_SRAvg(const LeabraConSpec& spec, LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net,
                                int sravg_s_var, int sravg_m_var);
  // the check of a spec that needs connections of type need (for what needed_for says) and,
  // with need_force, the network's forced connection-level averaging; it repairs what it
  // reports and returns false then, and fails while built connections lack the type
  static bool CheckSRAvgConfig(LeabraConSpec& spec, RecvCons* cg, bool quiet, TypeDef* need, bool need_force,
                               const char* needed_for);
  // that check for the connection-average rules (CAL, and XCAL with forced averaging)
  static bool CheckSRAvgRules(LeabraConSpec& spec, RecvCons* cg, bool quiet, TypeDef* need);

  void Compute_dWt_CtLeabraXCAL(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net) override;
  bool CheckConfig_RecvCons(RecvCons* cg, bool quiet = false) override;

  TA_BASEFUNS_NOCOPY(XCalSRAvgConSpec, LeabraConSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};

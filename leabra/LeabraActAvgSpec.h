#pragma once
// LeabraActAvgSpec: rates of the activation averages that XCAL learns from; times derived.

#include "SpecMemberBase.h"
#include "taMisc.h"

class LeabraActAvgSpec : public SpecMemberBase {
 public:
  bool l_up_add;               // at each trial start, avg_m * l_up_dt is added to avg_l while avg_m is above opt_thresh.send
  bool l_dn_pct;               // l_dn_dt is multiplied by the layer kWTA percentage when avg_l decreases
  float l_up_dt;               // increase rate of avg_l
  float l_dn_dt;               // decrease rate of avg_l
  float m_dt;                  // rate of avg_m (continuous XCAL only)
  float s_dt;                  // rate of avg_s (continuous XCAL only)
  float ss_dt;                 // rate of avg_ss (continuous XCAL only)
  bool use_nd;                 // the averages take act_nd also under the XCAL rules
  float l_time;                // 1 / l_dn_dt
  float m_time;                // 1 / m_dt
  float s_time;                // 1 / s_dt
  float ss_time;               // 1 / ss_dt

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(LeabraActAvgSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    Defaults_init();
  }
  void Defaults_init() {
    // files from before the additive long-term rise keep the older averaging
    const bool old_file = taMisc::is_loading && !taMisc::loading_version.GtEq(6, 3, 4);
    l_up_add = !old_file;
    l_dn_pct = !old_file;
    l_up_dt = old_file ? 0.6f : 0.2f;
    l_dn_dt = old_file ? 0.05f : 0.4f;
    m_dt = 0.1f;
    s_dt = 0.2f;
    ss_dt = 1.0f;
    use_nd = false;
    l_time = 2.5f;
    m_time = 10.0f;
    s_time = 5.0f;
    ss_time = 1.0f;
    Derive();
  }
  void Derive();
  void Destroy() {}
};

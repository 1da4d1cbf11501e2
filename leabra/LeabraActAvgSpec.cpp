/*
 * Registers the averaging rates with the type system and keeps the four read-only times equal to
 * the reciprocals of their rates. The times are recomputed when defaults are set and after an
 * edit, so a rate written directly in code leaves its time out of date until UpdateAfterEdit runs.
 */
#include "LeabraActAvgSpec.h"

// Each rate must be nonzero to give a finite time. With the newer defaults, l_dn_dt = 0.4 gives
// l_time = 2.5 and m_dt = 0.1 gives m_time = 10.
void LeabraActAvgSpec::Derive() {
  l_time = 1.0f / l_dn_dt;
  m_time = 1.0f / m_dt;
  s_time = 1.0f / s_dt;
  ss_time = 1.0f / ss_dt;
}

void LeabraActAvgSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Runs after the inherited step, so the times are taken from the rates as that step leaves them.
  Derive();
}

TA_TYPE_REG(LeabraActAvgSpec, SpecMemberBase, "rate constants for averaging over activations -- used in XCAL learning rules", "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Member(&LeabraActAvgSpec::l_up_add, "l_up_add", "", "at each trial start, avg_m * l_up_dt is added to avg_l while avg_m is above opt_thresh.send");
  reg.Member(&LeabraActAvgSpec::l_dn_pct, "l_dn_pct", "", "l_dn_dt is multiplied by the layer kWTA percentage when avg_l decreases");
  reg.Member(&LeabraActAvgSpec::l_up_dt, "l_up_dt", "", "increase rate of avg_l");
  reg.Member(&LeabraActAvgSpec::l_dn_dt, "l_dn_dt", "", "decrease rate of avg_l");
  reg.Member(&LeabraActAvgSpec::m_dt, "m_dt", "MIN_0 MAX_1", "rate of avg_m (continuous XCAL only)");
  reg.Member(&LeabraActAvgSpec::s_dt, "s_dt", "", "rate of avg_s (continuous XCAL only)");
  reg.Member(&LeabraActAvgSpec::ss_dt, "ss_dt", "", "rate of avg_ss (continuous XCAL only)");
  reg.Member(&LeabraActAvgSpec::use_nd, "use_nd", "", "the averages take act_nd also under the XCAL rules");
  reg.Member(&LeabraActAvgSpec::l_time, "l_time", "READ_ONLY SHOW", "1 / l_dn_dt");
  reg.Member(&LeabraActAvgSpec::m_time, "m_time", "READ_ONLY SHOW", "1 / m_dt");
  reg.Member(&LeabraActAvgSpec::s_time, "s_time", "READ_ONLY SHOW", "1 / s_dt");
  reg.Member(&LeabraActAvgSpec::ss_time, "ss_time", "READ_ONLY SHOW", "1 / ss_dt");
}

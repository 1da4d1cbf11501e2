/*
 * Turns a sending layer's activity level into a scale that evens out projections with different
 * numbers of active senders, and registers it with the rel and abs multipliers. FullScale combines
 * all three, while NetScale leaves the activity part out.
 */
#include "WtScaleSpec.h"

#include <algorithm>

float WtScaleSpec::SLayActScale(float savg, float lay_sz, float n_cons) const {
  // Rounds to the nearest count; the floor of 1 keeps a silent layer from causing a division by
  // zero.
  const int slay_act_n = std::max(1, (int)(savg * lay_sz + 0.5f));
  if (n_cons == lay_sz) return 1.0f / (float)slay_act_n;   // full connectivity
  // A group cannot see more active senders than it has connections, nor more than the layer has
  // active.
  const int r_max_act_n = std::min((int)n_cons, slay_act_n);
  const int r_avg_act_n = std::max(1, (int)(savg * n_cons + 0.5f));
  // With savg .15, 100 senders and 20 connections, 3 are expected; sem_extra raises that to 5,
  // under the cap of 15, so the scale is .2. Full connectivity would give 1 / 15.
  const int r_exp_act_n = std::min(r_avg_act_n + sem_extra, r_max_act_n);
  return 1.0f / (float)r_exp_act_n;
}

TA_TYPE_REG(WtScaleSpec, SpecMemberBase, "weight scaling specification",
            "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Member(&WtScaleSpec::abs, "abs", "DEF_1 MIN_0",
             "absolute scaling (not subject to normalization: directly multiplies weight values)");
  reg.Member(&WtScaleSpec::rel, "rel", "MIN_0",
             "relative scaling that shifts balance between different projections (subject to normalization "
             "across all other projections into unit)");
  reg.Member(&WtScaleSpec::sem_extra, "sem_extra", "DEF_2 MIN_0",
             "standard-error-of-the-mean (SEM) extra value to add to the average expected number of active "
             "connections to receive, for purposes of computing scaling factors with partial connectivity");
  reg.Method(&WtScaleSpec::SLayActScale, "SLayActScale", "CAT_Activation",
             "compute scaling factor based on sending layer activity level (savg) and number of connections "
             "and overall layer size",
             {"savg", "lay_sz", "n_cons"});
  reg.Method(&WtScaleSpec::FullScale, "FullScale", "CAT_Activation",
             "full weight scaling factor: SLayActScale * rel * abs", {"savg", "lay_sz", "n_cons"});
  reg.Method(&WtScaleSpec::NetScale, "NetScale", "CAT_Activation", "rel * abs");
}

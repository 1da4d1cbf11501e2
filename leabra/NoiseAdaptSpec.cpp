/*
 * Keeps the complement of the minimum noise proportion up to date after edits and registers the
 * noise settings.
 */
#include "NoiseAdaptSpec.h"

void NoiseAdaptSpec::Derive() {
  // With min_pct 0.2 this gives 0.8. Code that sets min_pct directly must run the update before
  // min_pct_c is read.
  min_pct_c = 1.0f - min_pct;
}

void NoiseAdaptSpec::UpdateAfterEdit_impl() {
  // The base update runs first, so Derive works from the final min_pct.
  inherited::UpdateAfterEdit_impl();
  Derive();
}

TA_TYPE_REG(NoiseAdaptSpec, SpecMemberBase, "specs for adapting the noise variance over time", "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Enum<NoiseAdaptSpec::AdaptMode>("AdaptMode", {{"FIXED_NOISE", 0, "no adaptation of noise"}, {"SCHED_CYCLES", 1, "noise_sched over cycles"}, {"SCHED_EPOCHS", 2, "noise_sched over epochs"}, {"PVLV_PVI", 3, "scaled by the primary reward prediction"}, {"PVLV_LVE", 4, "scaled by the learned excitatory prediction"}, {"PVLV_MIN", 5, "scaled by the minimum of the two"}});
  reg.Member(&NoiseAdaptSpec::trial_fixed, "trial_fixed", "", "one noise value per unit per trial");
  // Shown only while trial_fixed is on.
  reg.Member(&NoiseAdaptSpec::k_pos_noise, "k_pos_noise", "CONDSHOW_ON_trial_fixed", "k units chosen at random get positive noise");
  reg.Member(&NoiseAdaptSpec::mode, "mode", "", "how the noise variance adapts");
  reg.Member(&NoiseAdaptSpec::min_pct, "min_pct", "", "minimum noise as a proportion of the maximum");
  reg.Member(&NoiseAdaptSpec::min_pct_c, "min_pct_c", "READ_ONLY", "1 - min_pct");
}

/*
 * Registers the settings for pooling inhibition and, on request, derives the activity multiplier
 * from a denominator. The derivation runs after an edit and from Defaults_init, which is why
 * Initialize sets pct_fm_frac and act_denom before calling the latter.
 */
#include "GpInhibSpec.h"

// With pct_fm_frac off, act_pct_mult keeps its present value, whether entered or derived earlier.
void GpInhibSpec::Derive() {
  // A denominator of 3 gives about 0.333. It must not be 0, and from 1 upwards the result stays
  // within 0 to 1.
  if (pct_fm_frac) act_pct_mult = 1.0f / act_denom;
}

void GpInhibSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  Derive();
}

TA_TYPE_REG(GpInhibSpec, SpecMemberBase, "specifies how inhibition is communicated among groups (layers or unit groups)", "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  reg.Member(&GpInhibSpec::on, "on", "", "pool inhibition at this level");
  reg.Member(&GpInhibSpec::fffb, "fffb", "CONDSHOW_ON_on", "layer-level feed-forward/feedback inhibition as a floor under each group inhibition");
  // lay_gi and gp_g belong to alternative modes: fffb decides which of the two is shown.
  reg.Member(&GpInhibSpec::lay_gi, "lay_gi", "CONDSHOW_ON_on&&fffb", "gain of that layer-level inhibition");
  reg.Member(&GpInhibSpec::gp_g, "gp_g", "CONDSHOW_ON_on&&!fffb MIN_0", "share with which each item inhibition enters the pooled maximum");
  reg.Member(&GpInhibSpec::self_g, "self_g", "DEF_1", "gain on a unit group own inhibition when applied to its units");
  reg.Member(&GpInhibSpec::diff_act_pct, "diff_act_pct", "", "multiply the layer expected activity by act_pct_mult");
  reg.Member(&GpInhibSpec::act_pct_mult, "act_pct_mult", "CONDSHOW_ON_diff_act_pct MIN_0 MAX_1", "that multiplier");
  reg.Member(&GpInhibSpec::pct_fm_frac, "pct_fm_frac", "CONDSHOW_ON_diff_act_pct", "derive act_pct_mult as 1 / act_denom");
  reg.Member(&GpInhibSpec::act_denom, "act_denom", "CONDSHOW_ON_diff_act_pct&&pct_fm_frac MIN_1", "the denominator");
}

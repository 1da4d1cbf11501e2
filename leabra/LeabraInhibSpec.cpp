/*
 * Resets the choice of inhibition function to its default and registers the inhibition parameters
 * for reflection. Which parameters matter depends on type, and the registration tags follow that
 * split.
 */
#include "LeabraInhibSpec.h"

void LeabraInhibSpec::Defaults_impl() {
  // The old type picks the point, so this must come before type is overwritten. A spec of
  // KWTA_INHIB with kwta_pt 0.4 ends as FF_FB_INHIB with 0.2; for FF_FB_INHIB or UNIT_INHIB the
  // point stays as it was, so a second call changes nothing more.
  if (type == KWTA_INHIB) kwta_pt = 0.2f;
  else if (type == KWTA_AVG_INHIB) kwta_pt = 0.5f;
  type = FF_FB_INHIB;
}

TA_TYPE_REG(LeabraInhibSpec, SpecMemberBase, "specifies how inhibition is computed in Leabra system", "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  // Names and numbers are written out by hand and have to match the InhibType enum in the header.
  reg.Enum<LeabraInhibSpec::InhibType>("InhibType", {{"FF_FB_INHIB", 0, "feed-forward inhibition from the average net input plus feedback inhibition from the average activation"}, {"KWTA_INHIB", 1, "inhibition placed between the k-th and k+1-th most excited units (exact k)"}, {"KWTA_AVG_INHIB", 2, "inhibition placed between the average thresholds of the top k units and of the rest"}, {"UNIT_INHIB", 3, "no layer-level inhibition; inhibition comes from inhibitory connections"}});
  reg.Member(&LeabraInhibSpec::type, "type", "DEF_FF_FB_INHIB", "how inhibition is computed");
  // Shown under the opposite condition to gi and the other feed-forward and feedback parameters;
  // min_i at the end of the list shares this condition.
  reg.Member(&LeabraInhibSpec::kwta_pt, "kwta_pt", "CONDSHOW_OFF_type:FF_FB_INHIB DEF_0.2;0.5", "point between the k-th and k+1-th thresholds (or the two averages) where inhibition is placed");
  reg.Member(&LeabraInhibSpec::gi, "gi", "CONDSHOW_ON_type:FF_FB_INHIB MIN_0", "overall gain of feed-forward plus feedback inhibition");
  reg.Member(&LeabraInhibSpec::ff, "ff", "CONDSHOW_ON_type:FF_FB_INHIB MIN_0 DEF_1", "weight of feed-forward inhibition, from the average net input");
  reg.Member(&LeabraInhibSpec::fb, "fb", "CONDSHOW_ON_type:FF_FB_INHIB MIN_0 DEF_0.5;1", "weight of feedback inhibition, from the average activation");
  reg.Member(&LeabraInhibSpec::self_fb, "self_fb", "CONDSHOW_ON_type:FF_FB_INHIB MIN_0 DEF_0.5;0.02;0;1", "per-unit self feedback inhibition");
  reg.Member(&LeabraInhibSpec::prv_trl_ff, "prv_trl_ff", "CONDSHOW_ON_type:FF_FB_INHIB MIN_0", "share of the previous trial final feed-forward inhibition carried into the trial");
  reg.Member(&LeabraInhibSpec::prv_phs_ff, "prv_phs_ff", "CONDSHOW_ON_type:FF_FB_INHIB MIN_0", "share of the previous phase final feed-forward inhibition carried into the phase");
  reg.Member(&LeabraInhibSpec::dt, "dt", "CONDSHOW_ON_type:FF_FB_INHIB MIN_0 DEF_0.7", "rate of integrating feedback and self inhibition");
  reg.Member(&LeabraInhibSpec::up_immed, "up_immed", "CONDSHOW_ON_type:FF_FB_INHIB", "feedback inhibition rises at once; dt applies only to its decay");
  reg.Member(&LeabraInhibSpec::ff0, "ff0", "CONDSHOW_ON_type:FF_FB_INHIB DEF_0.1", "average net input below which there is no feed-forward inhibition");
  reg.Member(&LeabraInhibSpec::min_i, "min_i", "CONDSHOW_OFF_type:FF_FB_INHIB", "lowest inhibition a kWTA computation may produce");
}

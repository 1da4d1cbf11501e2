/*
 * Describes the inhibition adaptation parameters to the type system; the class only holds these
 * values and does no adapting itself.
 */
#include "AdaptISpec.h"

TA_TYPE_REG(AdaptISpec, SpecMemberBase, "specifies adaptive kwta specs", "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  // The numbers repeat those of AdaptType in the header, so the two lists must change together.
  reg.Enum<AdaptISpec::AdaptType>("AdaptType", {{"NONE", 0, "don't adapt anything"}, {"KWTA_PT", 1, "adapt the kWTA point from the running-average activity"}, {"G_BAR_I", 2, "adapt the inhibitory conductance from the current activity"}, {"G_BAR_IL", 3, "adapt the inhibitory and leak conductances"}});
  reg.Member(&AdaptISpec::type, "type", "", "what to adapt");
  // The condition on this and the following members ties their display to type not being NONE, its
  // initial value. Restoring defaults leaves type as it was.
  reg.Member(&AdaptISpec::tol, "tol", "CONDSHOW_OFF_type:NONE DEF_0.02", "tolerance around the target activity before adapting");
  reg.Member(&AdaptISpec::p_dt, "p_dt", "CONDSHOW_OFF_type:NONE DEF_0.1 AKA_pt_dt", "rate of changing the adapted parameter");
  reg.Member(&AdaptISpec::mx_d, "mx_d", "CONDSHOW_OFF_type:NONE DEF_0.9", "largest deviation allowed from the starting value, as a proportion");
  reg.Member(&AdaptISpec::l, "l", "CONDSHOW_OFF_type:NONE", "share of the activity error given to the leak conductance (G_BAR_IL)");
  reg.Member(&AdaptISpec::a_dt, "a_dt", "CONDSHOW_OFF_type:NONE DEF_0.005", "rate of the running average activity that drives KWTA_PT");
}

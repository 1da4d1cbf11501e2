/*
 * Registers the choices that set how many units of a layer or group should be active, plus the
 * averaging rate and the activity override. It holds parameters only; the resulting k and
 * proportion are kept in KWTAVals.
 */
#include "KWTASpec.h"

TA_TYPE_REG(KWTASpec, SpecMemberBase, "specifies k-winner-take-all parameters", "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  // These numbers must match the enum in the class. The mode picks which of k, pct and pat_q is
  // shown; with USE_PCT, a pct of 0.25 over 48 units means a k of 12.
  reg.Enum<KWTASpec::K_From>("K_From", {{"USE_K", 0, "use the k value"}, {"USE_PCT", 1, "k is pct of the layer or group size"}, {"USE_PAT_K", 2, "k is the number of units whose input is at least pat_q"}});
  reg.Member(&KWTASpec::k_from, "k_from", "", "how the active k is found");
  reg.Member(&KWTASpec::k, "k", "CONDSHOW_ON_k_from:USE_K", "fixed number of active units");
  reg.Member(&KWTASpec::pct, "pct", "CONDSHOW_ON_k_from:USE_PCT", "proportion of active units");
  // A new object starts at 0.2, while Defaults_impl sets 0.5; both are listed as defaults here.
  reg.Member(&KWTASpec::pat_q, "pat_q", "CONDSHOW_ON_k_from:USE_PAT_K DEF_0.2;0.5", "threshold on input values for USE_PAT_K");
  reg.Member(&KWTASpec::avg_dt, "avg_dt", "MIN_0", "rate of the running averages kept at layer level");
  reg.Member(&KWTASpec::diff_act_pct, "diff_act_pct", "", "replace the computed activity proportion by act_pct for net-input scaling");
  reg.Member(&KWTASpec::act_pct, "act_pct", "CONDSHOW_ON_diff_act_pct", "the proportion used when diff_act_pct is on");
  reg.Member(&KWTASpec::gp_i, "gp_i", "HIDDEN READ_ONLY NO_SAVE", "obsolete: converted to lay_gp_inhib / unit_gp_inhib after an edit");
  reg.Member(&KWTASpec::gp_g, "gp_g", "HIDDEN READ_ONLY NO_SAVE", "obsolete: converted after an edit");
}

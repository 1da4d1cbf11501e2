/*
 * Refreshes the derived learning terms after an edit and registers the XCAL parameters and
 * functions. The parameters fall into two mixes, one for the synaptic activation and one for the
 * threshold it is compared with, plus the shape of the depression range. The complements and the
 * ramp slope are registered as read-only because they follow from the editable fields.
 */
#include "XCalLearnSpec.h"

void XCalLearnSpec::UpdateAfterEdit_impl() {
  // Derive comes first, so the inherited step already runs with refreshed derived values.
  Derive();
  inherited::UpdateAfterEdit_impl();
}

TA_TYPE_REG(XCalLearnSpec, SpecMemberBase,
            "CtLeabra temporally eXtended Contrastive Attractor Learning (XCAL) specs",
            "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  // With thr_l_mix .1, X_COS_DIFF at a cos_diff_avg of .8 gives .02 for a hidden layer, X_ERR with
  // products .6 and .5 gives .01, and L_MIX gives .1.
  reg.Enum<XCalLearnSpec::ThrLMix>("ThrLMix",
      {{"X_COS_DIFF", 0, "thr_l_mix times 1 - the receiving layer's cos_diff_avg, for hidden layers; 0 for input and output layers"},
       {"X_ERR", 1, "thr_l_mix times the connection's |short - medium| product"},
       {"L_MIX", 2, "thr_l_mix as given"}});
  reg.Member(&XCalLearnSpec::l_mix, "l_mix", "DEF_X_COS_DIFF",
             "how to compute the effective long time-scale share of the threshold");
  reg.Member(&XCalLearnSpec::thr_l_mix, "thr_l_mix", "DEF_0.001:1.0 MIN_0 MAX_1",
             "amount of long time-scale (self-organizing) average activation to mix into the adaptive threshold");
  reg.Member(&XCalLearnSpec::thr_m_mix, "thr_m_mix", "READ_ONLY",
             "1 - thr_l_mix: amount of medium time-scale (error-driven) term in the threshold");
  // At .9, a short product of .5 and a medium one of .3 mix to .45 + .03 = .48.
  reg.Member(&XCalLearnSpec::s_mix, "s_mix", "DEF_0.9 MIN_0 MAX_1",
             "how much the short (plus phase) product contributes to the synaptic activation, vs. the medium");
  reg.Member(&XCalLearnSpec::m_mix, "m_mix", "READ_ONLY", "1 - s_mix");
  reg.Member(&XCalLearnSpec::d_rev, "d_rev", "DEF_0.1 MIN_0",
             "proportional point within the depression range where the weight change reverses direction");
  reg.Member(&XCalLearnSpec::d_thr, "d_thr", "DEF_0.0001;0.01 MIN_0",
             "minimum synaptic activation below which no weight change occurs");
  // A d_rev of .1 gives -.9 / .1 = -9. A ramp of that slope from 0 reaches -.9 of the threshold at
  // .1 of it, the same value as srval - thr_p there, so the two lines meet without a jump.
  reg.Member(&XCalLearnSpec::d_rev_ratio, "d_rev_ratio", "HIDDEN READ_ONLY",
             "-(1-d_rev)/d_rev: slope of the depression ramp");
  reg.Method(&XCalLearnSpec::dWtFun, "dWtFun", "CAT_Learning", "the XCAL weight-change function", {"srval", "thr_p"});
  reg.Method(&XCalLearnSpec::dWtFun_dgain, "dWtFun_dgain", "CAT_Learning",
             "version that supports a differential d_gain term -- no longer included in base case",
             {"srval", "thr_p", "d_gain"});
  // The factor makes 2 * .5 * (1 - .5) = .5, equal to the one-sided bounds w and 1 - w at the
  // middle weight.
  reg.Method(&XCalLearnSpec::SymSbFun, "SymSbFun", "CAT_Learning",
             "symmetric soft bounding function -- factor of 2 to equate with asymmetric sb for overall lrate at a "
             "weight value of .5 (= .5)",
             {"wt_val"});
}

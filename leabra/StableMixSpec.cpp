/*
 * Registers the mixing shares, the learning rate switch and EffWt, which blends the two weights
 * linearly.
 */
#include "StableMixSpec.h"

TA_TYPE_REG(StableMixSpec, SpecMemberBase, "stable weight mixing specs",
            "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Member(&StableMixSpec::stable_pct, "stable_pct", "DEF_0;0.8 MIN_0 MAX_1",
             "proportion of the stable weight swt in the effective weight wt (0 = off, .8 is standard when used) "
             "-- when above 0 the network must call Compute_StableWeights regularly");
  // UpdateAfterEdit_impl recomputes this after an edit, so the two shares sum to 1 and the mix
  // stays between swt and lwt.
  reg.Member(&StableMixSpec::learn_pct, "learn_pct", "READ_ONLY SHOW",
             "1 - stable_pct: proportion of the learning weight lwt in the effective weight");
  reg.Member(&StableMixSpec::cos_diff_lrate, "cos_diff_lrate", "",
             "modulate the XCAL learning rate by the receiving layer's cos_diff_lrate (from the cosine difference "
             "between plus and minus phase activations)");
  // With stable_pct .8, swt .5 and lwt .6 give .4 + .12 = .52.
  reg.Method(&StableMixSpec::EffWt, "EffWt", "", "effective weight from stable and learning weights", {"swt", "lwt"});
}

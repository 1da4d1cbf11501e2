/*
 * Keeps the settings for inhibition between like features in neighbouring unit groups, and
 * refreshes the stencil length derived from them after each edit.
 */
#include "V1FeatInhibSpec.h"

void V1FeatInhibSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Counts inhib_d neighbours on either side plus the group itself, so inhib_d = 2 gives 5. Being
  // derived, it is registered as READ_ONLY, and code that sets inhib_d directly must run this
  // update before using it.
  tot_ni_len = 2 * inhib_d + 1;
}

TA_TYPE_REG(V1FeatInhibSpec, SpecMemberBase, "specifies inhibition parameters for feature inhibition",
            "INLINE CAT_Leabra") {
  reg.Member(&V1FeatInhibSpec::on, "on", "", "whether to use neighborhood inhibition");
  reg.Member(&V1FeatInhibSpec::n_angles, "n_angles", "CONDSHOW_ON_on",
             "number of angles coded in the unit groups -- must equal the x size of the unit group geometry");
  reg.Member(&V1FeatInhibSpec::inhib_d, "inhib_d", "CONDSHOW_ON_on",
             "distance of neighborhood for inhibition to apply to same feature in neighboring unit groups");
  reg.Member(&V1FeatInhibSpec::inhib_g, "inhib_g", "CONDSHOW_ON_on",
             "gain factor for feature-specific inhibition from neighbors");
  reg.Member(&V1FeatInhibSpec::wrap, "wrap", "CONDSHOW_ON_on",
             "if true, then the inhibitory neighborhood wraps around the sides and top/bottom");
  reg.Member(&V1FeatInhibSpec::tot_ni_len, "tot_ni_len", "READ_ONLY",
             "total length of the neighborhood inhibition stencils, 2 * inhib_d + 1");
}

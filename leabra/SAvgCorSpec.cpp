/*
 * Registers the correction share and the sending-activity threshold of the Hebbian term, with
 * their limits.
 */
#include "SAvgCorSpec.h"

TA_TYPE_REG(SAvgCorSpec, SpecMemberBase, "sending average activation correction specifications: affects hebbian learning",
            "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  // The tag gives a range of usual values, .4 to .8; Defaults_init starts at its lower end.
  reg.Member(&SAvgCorSpec::cor, "cor", "DEF_0.4:0.8 MIN_0 MAX_1",
             "proportion of correction to apply (0=none, 1=all, .5=half, etc)");
  reg.Member(&SAvgCorSpec::thresh, "thresh", "DEF_0.001 MIN_0",
             "threshold of sending average activation below which learning does not occur (prevents learning "
             "when there is no input)");
}

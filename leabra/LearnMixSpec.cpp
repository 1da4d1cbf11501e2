/*
 * Registers the learning mix for editing, with hebb as the free weight and err shown but not
 * editable.
 */
#include "LearnMixSpec.h"

TA_TYPE_REG(LearnMixSpec, SpecMemberBase,
            "Leabra CHL mixture of learning factors (hebbian vs. error-driven) specification",
            "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Member(&LearnMixSpec::hebb, "hebb", "MIN_0", "amount of hebbian learning (should be relatively small, can be effective at .0001)");
  // Recomputed from hebb on every update, so hebb 0.001 gives err 0.999.
  reg.Member(&LearnMixSpec::err, "err", "READ_ONLY SHOW",
             "amount of error driven learning, automatically computed to be 1-hebb");
  reg.Member(&LearnMixSpec::err_sb, "err_sb", "DEF_true",
             "apply exponential soft-bounding to the error learning component (applied in dWt)");
}

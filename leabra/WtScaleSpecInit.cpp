/*
 * Registers the switch and the two starting scales, which are tagged to show only while the switch
 * is on.
 */
#include "WtScaleSpecInit.h"

TA_TYPE_REG(WtScaleSpecInit, SpecMemberBase,
            "initial weight scaling values -- applied to active WtScaleSpec values during InitWeights -- useful "
            "for adapting scale values",
            "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  // Off by default. The starting abs and rel are both 1, as in WtScaleSpec itself; sem_extra has
  // no counterpart here.
  reg.Member(&WtScaleSpecInit::init, "init", "",
             "use these scaling values to initialize the wt_scale parameters during InitWeights");
  reg.Member(&WtScaleSpecInit::abs, "abs", "CONDSHOW_ON_init DEF_1 MIN_0",
             "absolute scaling (not subject to normalization: directly multiplies weight values)");
  reg.Member(&WtScaleSpecInit::rel, "rel", "CONDSHOW_ON_init MIN_0",
             "relative scaling that shifts balance between different projections");
}

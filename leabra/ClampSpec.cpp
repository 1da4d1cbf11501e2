/*
 * Registers the clamping parameters, whose display conditions follow the choice between hard and
 * soft clamping. Defaults_impl restores every field except hard, so a chosen clamping mode
 * survives a reset to defaults.
 */
#include "ClampSpec.h"

TA_TYPE_REG(ClampSpec, SpecMemberBase, "specs for clamping", "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  reg.Member(&ClampSpec::hard, "hard", "", "hard clamping: activation is set to the input at the start of settling; else soft clamping");
  reg.Member(&ClampSpec::gain, "gain", "CONDSHOW_OFF_hard DEF_0.02:0.5", "soft-clamp gain");
  reg.Member(&ClampSpec::max_plus, "max_plus", "CONDSHOW_ON_hard", "in the plus phase, clamp targets to the minus-phase maximum plus plus");
  reg.Member(&ClampSpec::plus, "plus", "CONDSHOW_ON_hard&&max_plus", "the amount added to the minus-phase maximum");
  // With the initial values, a minus-phase maximum of 0.45 gives 0.46, which this floor lifts to
  // 0.5.
  reg.Member(&ClampSpec::min_clamp, "min_clamp", "CONDSHOW_ON_hard&&max_plus", "lowest clamp value in that scheme");
  reg.Member(&ClampSpec::minus_targ_gain, "minus_targ_gain", "", "share of the target added to the net input in the minus phase");
}

/*
 * Registers the three decay settings; event and phase start at 1, phase2 at 0, and only event is
 * registered with limits.
 */
#include "DecaySpec.h"

TA_TYPE_REG(DecaySpec, SpecMemberBase, "holds decay values", "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  reg.Member(&DecaySpec::event, "event", "MIN_0 MAX_1", "share of decay of state between trials");
  reg.Member(&DecaySpec::phase, "phase", "", "decay between minus and plus phase (1 for CHL, 0 for the continuous-time rules)");
  reg.Member(&DecaySpec::phase2, "phase2", "DEF_0", "decay after the second phase before a third");
}

/*
 * Registers the switch, timing mode and gain of dopamine modulation, with mode and gain shown only
 * while the switch is on.
 */
#include "DaModSpec.h"

TA_TYPE_REG(DaModSpec, SpecMemberBase, "specs for effects of da-based modulation", "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  // The numbers repeat those of the enum in the class and must stay equal to them. Defaults_impl
  // puts back mod alone, leaving on and gain as set.
  reg.Enum<DaModSpec::ModType>("ModType", {{"PLUS_CONT", 0, "continuously during the plus phase"}, {"PLUS_POST", 1, "at the end of the plus phase"}});
  reg.Member(&DaModSpec::on, "on", "", "whether to add dopamine factor to net input");
  reg.Member(&DaModSpec::mod, "mod", "CONDSHOW_ON_on", "how to apply DA modulation");
  reg.Member(&DaModSpec::gain, "gain", "CONDSHOW_ON_on MIN_0", "gain multiplier of da values");
}

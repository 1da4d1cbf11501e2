/*
 * Registers the settings that choose between activation change and net current as the settling
 * measure.
 */
#include "MaxDaSpec.h"

TA_TYPE_REG(MaxDaSpec, SpecMemberBase, "how to compute the maxda value, which serves as a stopping criterion for settling", "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  // Names and numbers repeat the enum in the class and must change with it.
  reg.Enum<MaxDaSpec::dAValue>("dAValue", {{"NO_MAX_DA", 0, "just use da -- always zero"}, {"DA_ONLY", 1, "just use da"}, {"INET_ONLY", 2, "just use inet"}, {"INET_DA", 3, "use inet when the layer is inactive, else da"}});
  reg.Member(&MaxDaSpec::val, "val", "", "value to use for computing delta-activation (change in activation over cycles of settling)");
  reg.Member(&MaxDaSpec::inet_scale, "inet_scale", "MIN_0", "scales the net-current measure to be like da");
  // Matters for INET_DA: at 0.01, a layer averaging 0.005 uses net current.
  reg.Member(&MaxDaSpec::lay_avg_thr, "lay_avg_thr", "MIN_0", "layer average activation below which the net-current measure is used");
}

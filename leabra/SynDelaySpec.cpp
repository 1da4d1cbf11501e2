/*
 * Registers the delay switch and its cycle count, which is tagged to show only while the switch is
 * on.
 */
#include "SynDelaySpec.h"

TA_TYPE_REG(SynDelaySpec, SpecMemberBase, "synaptic delay", "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Member(&SynDelaySpec::on, "on", "", "add a delay to the activation sent from this unit");
  reg.Member(&SynDelaySpec::delay, "delay", "CONDSHOW_ON_on MIN_0", "number of cycles to delay");
}

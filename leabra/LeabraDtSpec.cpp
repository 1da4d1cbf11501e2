/*
 * Keeps three reciprocal times in step with the integration rates they come from and registers
 * rates and times for reflection, the times as read-only values.
 */
#include "LeabraDtSpec.h"

void LeabraDtSpec::Derive() {
  // The defaults in the header show the relation: vm = 0.3 gives vm_time = 3.3333 and net = 0.7
  // gives net_time = 1.4286.
  integ_time = 1.0f / integ;
  vm_time = 1.0f / vm;
  net_time = 1.0f / net;
}

void LeabraDtSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // An edit may have changed a rate, so the times are worked out again here; without this they
  // would still belong to the old rates.
  Derive();
}

TA_TYPE_REG(LeabraDtSpec, SpecMemberBase, "rate constants for temporal derivatives in Leabra (Vm, net input)", "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Member(&LeabraDtSpec::integ, "integ", "MIN_0", "overall integration rate; a cycle counts as integ time units");
  reg.Member(&LeabraDtSpec::vm, "vm", "DEF_0.1:0.357 MIN_0", "membrane potential rate");
  reg.Member(&LeabraDtSpec::net, "net", "MIN_0", "net input rate");
  reg.Member(&LeabraDtSpec::midpoint, "midpoint", "", "use the midpoint method for the membrane potential (forced on for SPIKE)");
  reg.Member(&LeabraDtSpec::d_vm_max, "d_vm_max", "MIN_0", "largest change of the membrane potential per cycle");
  reg.Member(&LeabraDtSpec::vm_eq_cyc, "vm_eq_cyc", "AKA_cyc0_vm_eq", "cycles during which the membrane potential is computed as its equilibrium");
  reg.Member(&LeabraDtSpec::vm_eq_dt, "vm_eq_dt", "MIN_0", "rate of approach to the equilibrium potential during those cycles");
  reg.Member(&LeabraDtSpec::integ_time, "integ_time", "READ_ONLY SHOW", "1 / integ");
  reg.Member(&LeabraDtSpec::vm_time, "vm_time", "READ_ONLY SHOW", "1 / vm");
  reg.Member(&LeabraDtSpec::net_time, "net_time", "READ_ONLY SHOW", "1 / net");
}

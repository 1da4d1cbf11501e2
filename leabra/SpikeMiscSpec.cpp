/*
 * Derives the dendritic time constant from its rate and registers the remaining spiking
 * parameters. Defaults and edits both go through Derive, so vm_dend_time follows vm_dend_dt and is
 * registered as read-only.
 */
#include "SpikeMiscSpec.h"

// The default rate of .16 gives 1 / .16 = 6.25.
void SpikeMiscSpec::Derive() {
  vm_dend_time = 1.0f / vm_dend_dt;
}

void SpikeMiscSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  Derive();
}

TA_TYPE_REG(SpikeMiscSpec, SpecMemberBase, "extra misc spiking parameters", "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  // The numbers here repeat the enumerator values in the header and must change with them. For
  // REGULAR, a clamp_max_p of .12 gives a spike about every 8.3 cycles at ext 1 and every 16.7 at
  // ext .5.
  reg.Enum<SpikeMiscSpec::ClampType>("ClampType", {{"POISSON", 0, "generate spikes according to a Poisson process"}, {"UNIFORM", 1, "uniform random spikes"}, {"REGULAR", 2, "a spike every 1 / (clamp_max_p * ext) cycles"}, {"CLAMPED", 3, "the clamped value itself"}});
  reg.Member(&SpikeMiscSpec::exp_slope, "exp_slope", "", "slope of the exponential spike-onset current above act.thr; 0 switches it off");
  reg.Member(&SpikeMiscSpec::spk_thr, "spk_thr", "", "membrane potential that triggers a spike");
  reg.Member(&SpikeMiscSpec::clamp_max_p, "clamp_max_p", "MIN_0 MAX_1", "maximum spike probability of a hard-clamped input unit, multiplied by its ext");
  reg.Member(&SpikeMiscSpec::clamp_type, "clamp_type", "", "how clamped inputs generate spikes");
  reg.Member(&SpikeMiscSpec::vm_r, "vm_r", "AKA_v_m_r", "membrane potential after a spike");
  reg.Member(&SpikeMiscSpec::t_r, "t_r", "", "refractory period in cycles after a spike");
  // This is the increment, not the running potential, which the unit holds under the same name.
  reg.Member(&SpikeMiscSpec::vm_dend, "vm_dend", "", "added to the unit's vm_dend at every spike");
  reg.Member(&SpikeMiscSpec::vm_dend_dt, "vm_dend_dt", "", "decay rate of vm_dend");
  reg.Member(&SpikeMiscSpec::vm_dend_time, "vm_dend_time", "READ_ONLY SHOW", "1 / vm_dend_dt");
}

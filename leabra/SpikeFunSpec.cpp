/*
 * Keeps the cached quotients of the spike conductance curve in step with rise, decay and g_gain,
 * and registers both groups. ComputeAlpha reads the quotients instead of dividing, so a field
 * assigned directly in code has no full effect there until Derive runs again.
 */
#include "SpikeFunSpec.h"

void SpikeFunSpec::Derive() {
  if (window <= 0) window = 1;
  if (decay <= 0.0f) return;   // a delta function: the derived values keep theirs
  gg_decay = g_gain / decay;
  gg_decay_sq = g_gain / (decay * decay);
  // Equal times would divide by zero. The old value can stay, because ComputeAlpha then takes its
  // rise == decay branch, which uses gg_decay_sq.
  if (decay != rise) gg_decay_rise = g_gain / (decay - rise);
  oneo_decay = 1.0f / decay;
  // The 1 is only a finite placeholder: with rise at 0 ComputeAlpha returns before it reads
  // oneo_rise.
  oneo_rise = rise > 0.0f ? 1.0f / rise : 1.0f;
}

void SpikeFunSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  Derive();
}

TA_TYPE_REG(SpikeFunSpec, SpecMemberBase, "spiking activation function specs", "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Member(&SpikeFunSpec::rise, "rise", "MIN_0", "rise time of the alpha function in cycles; 0 = decay only");
  reg.Member(&SpikeFunSpec::decay, "decay", "MIN_0", "decay time in cycles; 0 = delta function");
  reg.Member(&SpikeFunSpec::g_gain, "g_gain", "MIN_0", "multiplier of spike-generated conductances");
  reg.Member(&SpikeFunSpec::window, "window", "MIN_0", "spike integration window in cycles");
  reg.Member(&SpikeFunSpec::eq_gain, "eq_gain", "", "gain from spike rate to act_eq: act_eq = eq_gain * spikes / cycles");
  reg.Member(&SpikeFunSpec::eq_dt, "eq_dt", "MIN_0 MAX_1", "if non-zero, act_eq is a running average with this rate");
  // With the defaults this is 9 / 5 = 1.8, and gg_decay_sq is 9 / 25 = .36.
  reg.Member(&SpikeFunSpec::gg_decay, "gg_decay", "READ_ONLY NO_SAVE", "g_gain / decay");
  reg.Member(&SpikeFunSpec::gg_decay_sq, "gg_decay_sq", "READ_ONLY NO_SAVE", "g_gain / decay^2");
  reg.Member(&SpikeFunSpec::gg_decay_rise, "gg_decay_rise", "READ_ONLY NO_SAVE", "g_gain / (decay - rise)");
  reg.Member(&SpikeFunSpec::oneo_decay, "oneo_decay", "READ_ONLY NO_SAVE", "1 / decay");
  reg.Member(&SpikeFunSpec::oneo_rise, "oneo_rise", "READ_ONLY NO_SAVE", "1 / rise (1 when rise is 0)");
}

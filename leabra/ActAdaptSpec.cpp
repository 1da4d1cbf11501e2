/*
 * Keeps the dependent adaptation values in step with the settings and registers the parameters by
 * name. Derive runs both when defaults are set and after an edit, so either path leaves interval
 * at 1 or more and dt_time matching dt.
 */
#include "ActAdaptSpec.h"

void ActAdaptSpec::Derive() {
  // the interval is a modulus of cycle and trial counters
  if (TestWarning(interval < 1, "UAE", "adapt.interval must be at least 1 -- set to 1")) interval = 1;
  // The default dt of 0.007 gives about 142.857. Compute_dAdapt multiplies by dt itself, so a
  // stale dt_time would mislead the display but not change that result.
  dt_time = 1.0f / dt;
}

void ActAdaptSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  Derive();
}

TA_TYPE_REG(ActAdaptSpec, SpecMemberBase, "activation-driven adaptation dynamics", "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Member(&ActAdaptSpec::on, "on", "", "apply adaptation");
  reg.Member(&ActAdaptSpec::dt, "dt", "CONDSHOW_ON_on", "rate of the adaptation variable");
  reg.Member(&ActAdaptSpec::vm_gain, "vm_gain", "CONDSHOW_ON_on", "gain of the membrane potential on adaptation");
  reg.Member(&ActAdaptSpec::spike_gain, "spike_gain", "CONDSHOW_ON_on", "added per spike; for rate code weighted by act");
  reg.Member(&ActAdaptSpec::interval, "interval", "CONDSHOW_ON_on", "cycles (trials when trials is set) between applications of spike_gain in rate code");
  reg.Member(&ActAdaptSpec::trials, "trials", "CONDSHOW_ON_on", "update at trial level only (not for SPIKE)");
  reg.Member(&ActAdaptSpec::dt_time, "dt_time", "CONDSHOW_ON_on READ_ONLY SHOW", "1 / dt");
  reg.Method(&ActAdaptSpec::Compute_dAdapt, "Compute_dAdapt", "", "compute the change in adapt given vm, resting reversal potential (leak reversal), and adapt inputs", {"vm", "e_rev_l", "adapt"});
}

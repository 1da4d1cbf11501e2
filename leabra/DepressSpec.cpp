/*
 * Limits the depression parameters and derives the depletion rate from recovery and asymptote. The
 * same derivation runs after an edit and at the end of Defaults_init, so depl follows its two
 * sources on both routes and a value written to it by hand does not last.
 */
#include "DepressSpec.h"

// Reads interval, rec and asymp_act and may change them, so they must be set before the call.
void DepressSpec::Derive() {
  // the interval is a modulus of cycle and trial counters
  if (TestWarning(interval < 1, "UAE", "depress.interval must be at least 1 -- set to 1")) interval = 1;
  // A floor above zero keeps depl positive for any asymptote clearly below 1.
  if (rec < 0.00001f) rec = 0.00001f;
  // asymp_act is a divisor below; the floor keeps the quotient finite.
  if (asymp_act < 0.00001f) asymp_act = 0.00001f;
  if (asymp_act > 1.0f) asymp_act = 1.0f;
  // With rec 0.2 and asymp_act 0.5 this is 0.1 / 0.475, about 0.2105, the literal in
  // Defaults_init. An asymptote of 1 gives 0, hence no depletion.
  depl = rec * (1.0f - asymp_act) / (asymp_act * 0.95f);
  // The negated test also catches NaN, which would pass a plain check for depl below 0.
  if (!(depl > 0.0f)) depl = 0.0f;
}

void DepressSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  Derive();
}

TA_TYPE_REG(DepressSpec, SpecMemberBase, "activation/spiking conveyed to other units is subject to synaptic depression", "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Enum<DepressSpec::PhaseActVal>("PhaseActVal", {{"ACT_ND", 0, "non-depressed activation"}, {"ACT_EQ", 1, "rate-code equivalent activation"}, {"ACT_LRN", 2, "learning activation"}});
  reg.Member(&DepressSpec::phase_act, "phase_act", "", "which activation is stored as the phase activations");
  reg.Member(&DepressSpec::on, "on", "", "synaptic depression is in effect");
  reg.Member(&DepressSpec::rec, "rec", "CONDSHOW_ON_on MIN_0 MAX_1", "recovery rate of the spike amplitude");
  reg.Member(&DepressSpec::asymp_act, "asymp_act", "CONDSHOW_ON_on MIN_0 MAX_1", "asymptotic activation of a fully active unit");
  reg.Member(&DepressSpec::depl, "depl", "CONDSHOW_ON_on READ_ONLY SHOW", "depletion rate, derived from rec and asymp_act");
  reg.Member(&DepressSpec::delay, "delay", "CONDSHOW_ON_on&&trials:false", "cycles before new depression starts");
  reg.Member(&DepressSpec::interval, "interval", "CONDSHOW_ON_on MIN_1", "update interval in cycles (trials when trials is set)");
  reg.Member(&DepressSpec::trials, "trials", "CONDSHOW_ON_on", "update at trial level only");
  reg.Member(&DepressSpec::max_amp, "max_amp", "CONDSHOW_ON_on", "maximum spike amplitude; above 1 forms a reservoir before depression shows");
}

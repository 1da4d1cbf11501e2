/*
 * Registers the thalamic gating parameters by name, so that they can be reached outside compiled
 * code. The values start in Initialize, where the whole mechanism is switched off, and the
 * conditions on the other fields refer to that switch.
 */
#include "CIFERSpec.h"

TA_TYPE_REG(CIFERSpec, SpecMemberBase, "cortical information flow via extra-granular routing: thalamic drive of superficial and deep-5b activity", "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Member(&CIFERSpec::on, "on", "", "enable the CIFER mechanisms");
  reg.Member(&CIFERSpec::phase_updt, "phase_updt", "CONDSHOW_ON_on", "context and deep5b update at the end of every phase instead of every trial");
  // With the initial gain of 0.05, a thal of 1 raises net by 5 percent and a thal of 0 leaves it
  // as it was.
  reg.Member(&CIFERSpec::super_gain, "super_gain", "CONDSHOW_ON_on", "net = (1 + super_gain * thal) * net");
  reg.Member(&CIFERSpec::thal_5b_thr, "thal_5b_thr", "CONDSHOW_ON_on", "threshold on thal for deep5b activation");
  reg.Member(&CIFERSpec::act_5b_thr, "act_5b_thr", "CONDSHOW_ON_on", "threshold on act for deep5b activation");
  reg.Member(&CIFERSpec::binary5b, "binary5b", "CONDSHOW_ON_on", "deep5b is binary");
  reg.Member(&CIFERSpec::ti_5b, "ti_5b", "CONDSHOW_ON_on MIN_0 MAX_1", "share of deep5b in the context signal");
  // The initial values 1 and 0 make the factor 1 whatever thal is, so learning is unmodulated
  // until fg_lrate is changed.
  reg.Member(&CIFERSpec::bg_lrate, "bg_lrate", "CONDSHOW_ON_on", "background learning rate: lrate * (bg_lrate + fg_lrate * thal)");
  reg.Member(&CIFERSpec::fg_lrate, "fg_lrate", "CONDSHOW_ON_on", "foreground learning rate");
}

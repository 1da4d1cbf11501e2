/*
 * Registers the state variables of both channels; the two bases stay viewable, while the switches
 * and conductances are tagged NO_VIEW.
 */
#include "VChanBasis.h"

TA_TYPE_REG(VChanBasis, taBase, "basis variables for vchannels", "INLINE NO_UPDATE_AFTER") {
  reg.Member(&VChanBasis::hyst, "hyst", "", "hysteresis");
  reg.Member(&VChanBasis::acc, "acc", "", "fast accommodation");
  // With separate on and off thresholds, the basis alone cannot tell the state, so it is stored.
  reg.Member(&VChanBasis::hyst_on, "hyst_on", "NO_VIEW", "binary thresholded mode state variable, hyst");
  reg.Member(&VChanBasis::acc_on, "acc_on", "NO_VIEW", "binary thresholded mode state variable, acc");
  reg.Member(&VChanBasis::g_h, "g_h", "NO_VIEW", "hysteresis conductance");
  reg.Member(&VChanBasis::g_a, "g_a", "NO_VIEW", "accommodation conductance");
}

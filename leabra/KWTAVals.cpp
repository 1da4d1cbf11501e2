/*
 * Registers the working values of the k-winners-take-all computation for one layer or unit group.
 * They fall into two sets: k with its proportions, refreshed by Compute_Pct, and the thresholds,
 * tie-break state and inhibition, cleared by InitVals. Neither call touches the other's set.
 */
#include "KWTAVals.h"

TA_TYPE_REG(KWTAVals, taOBase, "holds values for kwta stuff", "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  reg.Member(&KWTAVals::k, "k", "", "target number of active units for this layer");
  reg.Member(&KWTAVals::pct, "pct", "", "actual percent activity in group");
  reg.Member(&KWTAVals::pct_c, "pct_c", "HIDDEN", "complement of (1.0 - ) actual percent activity in group");
  reg.Member(&KWTAVals::adth_k, "adth_k", "HIDDEN", "adapting threshold k value -- how many units can adapt per time step");
  reg.Member(&KWTAVals::k_ithr, "k_ithr", "", "inhib threshold for k unit (top k for kwta_avg)");
  reg.Member(&KWTAVals::k1_ithr, "k1_ithr", "", "inhib threshold for k+1 unit (other units for kwta_avg)");
  // Thresholds of 2.0 and 1.5 give 0.25; the closer the two lie, the nearer this comes to 0.
  reg.Member(&KWTAVals::ithr_diff, "ithr_diff", "", "normalized difference ratio for k vs k+1 ithr values: (k_ithr - k1_ithr) / k_ithr");
  reg.Member(&KWTAVals::tie_brk_gain, "tie_brk_gain", "", "strength of the tie breaking mechanism as a function of how closely tied the units are -- 1 = maximally tied, 0 = minimally tied");
  // Rests at 1 rather than 0 after InitVals, the value the formula 1 + loser gain * tie_brk_gain
  // takes without a tie.
  reg.Member(&KWTAVals::eff_loser_gain, "eff_loser_gain", "", "effective loser gain -- only computed if tie_brk is in effect");
  reg.Member(&KWTAVals::tie_brk, "tie_brk", "", "was a tie break operation applied to this layer based on tie break parameters?");
  reg.Member(&KWTAVals::ffi, "ffi", "", "feedforward inhibition value -- for FF_FB_INHIB");
  reg.Member(&KWTAVals::fbi, "fbi", "", "feedback inhibition value -- for FF_FB_INHIB -- total value");
  reg.Member(&KWTAVals::prv_trl_ffi, "prv_trl_ffi", "", "previous trial's feedforward inhibition value");
  reg.Member(&KWTAVals::prv_phs_ffi, "prv_phs_ffi", "", "previous phase's feedforward inhibition value");
  // Call it again whenever k or the number of units changes, as nothing else here refreshes the
  // pair. A k of 12 over 48 units gives 0.25 and 0.75; no units gives 0 and 1. k is not limited to
  // n_units, so a larger k yields a pct above 1.
  reg.Method(&KWTAVals::Compute_Pct, "Compute_Pct", "", "compute the pct and pct_c from k over n_units", {"n_units"});
  // This also clears the feed-forward values remembered from the previous trial and phase.
  reg.Method(&KWTAVals::InitVals, "InitVals", "", "initialize the computed values (not k or pct)");
}

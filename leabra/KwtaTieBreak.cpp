/*
 * Registers the switch, the two conditions and the two strengths of tie breaking among similarly
 * excited units.
 */
#include "KwtaTieBreak.h"

TA_TYPE_REG(KwtaTieBreak, SpecMemberBase, "break ties where all the units have similar netinputs", "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  reg.Member(&KwtaTieBreak::on, "on", "", "perform tie breaking");
  reg.Member(&KwtaTieBreak::k_thr, "k_thr", "CONDSHOW_ON_on DEF_1", "tie breaking only when the k-th threshold is above this");
  // Compared with the ratio (k_ithr - k1_ithr) / k_ithr: thresholds of 2.0 and 1.9 give 0.05,
  // below the default 0.2, while 2.0 and 1.5 give 0.25, which is not.
  reg.Member(&KwtaTieBreak::diff_thr, "diff_thr", "CONDSHOW_ON_on DEF_0.2", "tie breaking only when the normalised threshold difference is below this");
  reg.Member(&KwtaTieBreak::thr_gain, "thr_gain", "CONDSHOW_ON_on DEF_0.005:0.2", "how far k1_ithr is lowered, scaled by the tie-break gain");
  // Enters eff_loser_gain scaled by the tie-break gain: 1 here with a gain of 0.5 makes 1.5.
  reg.Member(&KwtaTieBreak::loser_gain, "loser_gain", "CONDSHOW_ON_on DEF_1", "extra inhibition on units below the cut-off");
}

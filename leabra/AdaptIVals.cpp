/*
 * Registers the adapting values by name; avg_avg and i_kwta_pt start at 0, g_bar_i at 1 and
 * g_bar_l at 0.1.
 */
#include "AdaptIVals.h"

TA_TYPE_REG(AdaptIVals, taOBase, "holds values for adapting kwta stuff", "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  reg.Member(&AdaptIVals::avg_avg, "avg_avg", "", "average of the average activation in a layer");
  reg.Member(&AdaptIVals::i_kwta_pt, "i_kwta_pt", "", "adapting kwta point value (between k and k+1 inhib thresholds)");
  reg.Member(&AdaptIVals::g_bar_i, "g_bar_i", "", "adapting g_bar.i value");
  reg.Member(&AdaptIVals::g_bar_l, "g_bar_l", "", "adapting g_bar.l value");
}

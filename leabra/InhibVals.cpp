/*
 * Registers the inhibition values of one layer or unit group, along with the reset that zeroes all
 * four and also sets their initial state.
 */
#include "InhibVals.h"

TA_TYPE_REG(InhibVals, taOBase, "holds values for inhibition", "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  reg.Member(&InhibVals::kwta, "kwta", "", "inhibition due to kwta function");
  reg.Member(&InhibVals::g_i, "g_i", "", "overall value of the inhibition");
  reg.Member(&InhibVals::gp_g_i, "gp_g_i", "", "g_i from the layer or unit group, if applicable");
  reg.Member(&InhibVals::g_i_orig, "g_i_orig", "", "original value of the inhibition (before any layer group effects set in)");
  reg.Method(&InhibVals::Init, "Init", "", "all values to 0");
}

/*
 * Extends the registered activation function with the long-term average settings, context
 * rescaling and the choice of threshold currents. The numbers listed for IThrFun repeat those of
 * the enum in the class, so a new choice has to be entered in both places with the same number.
 */
#include "LeabraActFunExSpec.h"

TA_TYPE_REG(LeabraActFunExSpec, LeabraActFunSpec, "leabra activation function specifications with extra stuff", "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Enum<LeabraActFunExSpec::IThrFun>("IThrFun", {{"STD", 0, "include all currents except bias weights"}, {"NO_A", 1, "exclude the accommodation current"}, {"NO_H", 2, "exclude the hysteresis current"}, {"NO_AH", 3, "exclude both accommodation and hysteresis"}, {"ALL", 4, "include all currents including bias weights"}});
  reg.Member(&LeabraActFunExSpec::avg_dt, "avg_dt", "MIN_0", "rate of the long-term activation average act_avg across trials");
  reg.Member(&LeabraActFunExSpec::avg_init, "avg_init", "MIN_0", "initial act_avg");
  reg.Member(&LeabraActFunExSpec::rescale_ctxt, "rescale_ctxt", "", "rescale the temporal-context net input in the minus phase when relative scaling differs between phases");
  reg.Member(&LeabraActFunExSpec::i_thr, "i_thr", "", "which currents enter the inhibitory threshold used by kWTA (not by FFFB inhibition)");
}

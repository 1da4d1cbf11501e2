/*
 * Registers the switch, target, tolerance and rate of the absolute net input adaptation; the last
 * three are shown only while on is set, and a new object starts with on false.
 */
#include "LayAbsNetAdaptSpec.h"

TA_TYPE_REG(LayAbsNetAdaptSpec, SpecMemberBase, "adapt absolute netinput values by adjusting the wt_scale.abs parameters", "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  reg.Member(&LayAbsNetAdaptSpec::on, "on", "", "adapt");
  reg.Member(&LayAbsNetAdaptSpec::trg_net, "trg_net", "CONDSHOW_ON_on DEF_0.5", "target maximum net input");
  reg.Member(&LayAbsNetAdaptSpec::tol, "tol", "CONDSHOW_ON_on DEF_0.1", "no adaptation while the difference is below this");
  reg.Member(&LayAbsNetAdaptSpec::abs_lrate, "abs_lrate", "CONDSHOW_ON_on DEF_0.2", "rate of changing the projections' wt_scale.abs");
}

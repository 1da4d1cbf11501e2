/*
 * Forwards a unit's request for input averages to its unit spec, which walks the receiving groups.
 */
#include "SoUnit.h"

#include "Network.h"

#include "SoUnitSpec.h"

void SoUnit::Compute_AvgInAct(Network* net) {
  UnitSpec* us = GetUnitSpec();
  // With no spec, or one that is not an SoUnitSpec, the averages stay unchanged.
  if (us && us->InheritsFrom(SoUnitSpec::StatTypeDef())) static_cast<SoUnitSpec*>(us)->Compute_AvgInAct(this, net);
}

TA_TYPE_REG(SoUnit, Unit, "generic self-organizing unit", "DMEM_SHARE_SETS_3 CAT_Network CAT_So") {
  reg.Member(&SoUnit::act_i, "act_i", "VIEW_HOT", "independent activation of the unit (before layer-level rescaling)");
  reg.Method(&SoUnit::Compute_AvgInAct, "Compute_AvgInAct", "", "compute average input activations", {"net"});
}

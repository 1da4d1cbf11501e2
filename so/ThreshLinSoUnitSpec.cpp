/*
 * Computes a unit's activation as the part of its net input above a threshold, or takes its
 * external value.
 */
#include "ThreshLinSoUnitSpec.h"

#include "Network.h"

#include "SoUnit.h"

void ThreshLinSoUnitSpec::Compute_Act(Unit* u, Network* net, int thread_no) {
  // External values bypass the threshold. Otherwise, with threshold 0.5, net 0.75 gives 0.25 and
  // net 0.5 gives 0.
  if (u->HasExtFlag(Unit::EXT)) u->act = u->ext;
  else u->act = u->net > threshold ? u->net - threshold : 0.0f;
}

TA_TYPE_REG(ThreshLinSoUnitSpec, SoUnitSpec, "threshold-linear self-org unit spec", "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_So") {
  reg.Member(&ThreshLinSoUnitSpec::threshold, "threshold", "DEF_0", "");
}

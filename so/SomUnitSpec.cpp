/*
 * Replaces the net input of map units by the distance computation of SoftClUnitSpec, so both specs
 * share one formula. The map's layer spec defaults to letting the smallest net input win, which
 * suits a distance.
 */
#include "SomUnitSpec.h"

#include "Network.h"

#include "SoftClUnitSpec.h"

void SomUnitSpec::Compute_Netin(Unit* u, Network* net, int thread_no) { SoftClUnitSpec::Compute_DistNetin(u, net); }

TA_TYPE_REG(SomUnitSpec, SoUnitSpec, "self-organizing feature maps: net input is distance, not raw netin", "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_So") {
  reg.Method(&SomUnitSpec::Compute_Netin, "Compute_Netin", "CAT_Activation",
             "compute net input: activations times weights (receiver based) redefine to call compute_dist",
             {"u", "net", "thread_no"}, {"-1"});
}

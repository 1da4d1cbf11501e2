/*
 * Passes the spec itself to Compute_dWt_Zsh, with its own static type, so the helper can reach
 * this class's non-virtual C_Compute_dWt. With k_scl 1, activations 1 and 0.8, average 0.5 and
 * weight 0.6, the unbounded change is 0.3 + 0.2 = 0.5.
 */
#include "MaxInConSpec.h"

#include "ZshConSpec_impl.h"

void MaxInConSpec::Compute_dWt(RecvCons* rcg, Unit* ru, Network* net) { Compute_dWt_Zsh(this, rcg, ru, net); }

TA_TYPE_REG(MaxInConSpec, ZshConSpec, "approximation to MaxIn (Zsh + SoftCl)", "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_So") {
  reg.Member(&MaxInConSpec::k_scl, "k_scl", "DEF_1.0", "strength of the soft-competitive learning component");
  reg.Method(&MaxInConSpec::Compute_dWt, "Compute_dWt", "CAT_Learning",
             "compute the delta-weight change compute weight change according to Cl function (normalized input acts) "
             "compute weight change according to approximate MaxIn function",
             {"cg", "ru", "net"});
}

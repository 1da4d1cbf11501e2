/*
 * Starts the zero-sum weight-change pass with this class as the template argument. The kernel is
 * therefore chosen at compile time, and a derived spec with its own kernel has to override
 * Compute_dWt and pass itself in.
 */
#include "ZshConSpec.h"

#include "ZshConSpec_impl.h"

void ZshConSpec::Compute_dWt(RecvCons* rcg, Unit* ru, Network* net) { Compute_dWt_Zsh(this, rcg, ru, net); }

TA_TYPE_REG(ZshConSpec, SoConSpec, "zero-sum-hebbian (subtractive normalization) learning", "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_So") {
  reg.Member(&ZshConSpec::soft_wt_bound, "soft_wt_bound", "DEF_true", "soft weight bounding *(1-wt) for inc, *wt for dec");
  reg.Method(&ZshConSpec::Compute_dWt, "Compute_dWt", "CAT_Learning",
             "compute the delta-weight change compute weight change according to Cl function (normalized input acts)",
             {"cg", "ru", "net"});
}

/*
 * Sets up a unit's receiving group as a view of connections that the sending side owns, and passes
 * two weight-change steps to the connection spec. Both steps hand over the group itself with its
 * unit and network, so the spec does all the arithmetic.
 */
#include "LeabraRecvCons.h"

#include "LeabraCon.h"
#include "LeabraConSpec.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"

void LeabraRecvCons::Initialize() {
  // The ownership flags must be the reverse of those in LeabraSendCons, so that each connection
  // value has one owner.
  ClearBaseFlag(OWN_CONS);
  SetBaseFlag(RECV_CONS);
  SetConType(LeabraCon::StatTypeDef());
  scale_eff = net = net_delta = net_raw = 0.0f;
}

// The network is called netw because net is already this group's float net input, which a
// parameter of that name would hide.
void LeabraRecvCons::Compute_dWt_CtLeabraXCalC(LeabraUnit* ru, LeabraNetwork* netw) {
  if (LeabraConSpec* cs = LeabraConSpec::FromSpec(GetConSpec())) cs->Compute_dWt_CtLeabraXCalC(this, ru, netw);
}

void LeabraRecvCons::Compute_dWt_Norm(LeabraUnit* ru, LeabraNetwork* netw) {
  // The spec is looked up at each call, so a changed spec takes effect at once; a spec of another
  // type makes the step do nothing.
  if (LeabraConSpec* cs = LeabraConSpec::FromSpec(GetConSpec())) cs->Compute_dWt_Norm(this, ru, netw);
}

TA_TYPE_REG(LeabraRecvCons, RecvCons, "Leabra receiving connection group", "NO_UPDATE_AFTER CAT_Network STEM_BASE CAT_Leabra") {
  reg.Member(&LeabraRecvCons::scale_eff, "scale_eff", "NO_SAVE CAT_Activation",
             "effective scale parameter for netin -- stored here and copied to send cons group where it is used");
  reg.Member(&LeabraRecvCons::net, "net", "NO_SAVE CAT_Activation",
             "netinput to this con_group: only computed for special statistics such as RelNetin");
  reg.Member(&LeabraRecvCons::net_delta, "net_delta", "NO_SAVE CAT_Activation",
             "delta netinput to this con_group -- only used for NETIN_PER_PRJN");
  reg.Member(&LeabraRecvCons::net_raw, "net_raw", "NO_SAVE CAT_Activation",
             "raw summed netinput to this con_group -- only used for NETIN_PER_PRJN");
  reg.Method(&LeabraRecvCons::Compute_dWt_CtLeabraXCalC, "Compute_dWt_CtLeabraXCalC", "CAT_Learning",
             "compute weight change, continuous XCAL, from the receiving side", {"ru", "netw"});
  reg.Method(&LeabraRecvCons::Compute_dWt_Norm, "Compute_dWt_Norm", "CAT_Learning",
             "subtract the mean weight change of this group", {"ru", "netw"});
}

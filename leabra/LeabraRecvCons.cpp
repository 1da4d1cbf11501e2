#include "LeabraRecvCons.h"

#include "LeabraCon.h"

void LeabraRecvCons::Initialize() {
  ClearBaseFlag(OWN_CONS);
  SetBaseFlag(RECV_CONS);
  SetConType(LeabraCon::StatTypeDef());
  scale_eff = net = net_delta = net_raw = 0.0f;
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
}

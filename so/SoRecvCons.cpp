/*
 * Starts a receiving group with zero averages and the SoCon connection type, and leaves the
 * averaging to its connection spec.
 */
#include "SoRecvCons.h"

#include "Network.h"

#include "SoCon.h"
#include "SoConSpec.h"

void SoRecvCons::Initialize() {
  SetConType(SoCon::StatTypeDef());
  avg_in_act = 0.0f;
  sum_in_act = 0.0f;
}

void SoRecvCons::Compute_AvgInAct(Unit* ru, Network* net) {
  ConSpec* cs = GetConSpec();
  // The type check guards the cast. With no spec, or one outside the SoConSpec family, avg_in_act
  // and sum_in_act keep their values.
  if (cs && cs->InheritsFrom(SoConSpec::StatTypeDef())) static_cast<SoConSpec*>(cs)->Compute_AvgInAct(this, ru, net);
}

TA_TYPE_REG(SoRecvCons, RecvCons, "self-organizing connection group", "NO_UPDATE_AFTER CAT_Network CAT_So") {
  reg.Member(&SoRecvCons::avg_in_act, "avg_in_act", "", "average input activation");
  reg.Member(&SoRecvCons::sum_in_act, "sum_in_act", "", "summed input activation");
  reg.Method(&SoRecvCons::Compute_AvgInAct, "Compute_AvgInAct", "", "compute the average (and sum) input activation",
             {"ru", "net"});
}

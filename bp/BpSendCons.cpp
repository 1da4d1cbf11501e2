/*
 * Stores the group's connections as BpCon records and asks the connection spec for the sender's
 * error derivative; without a BpConSpec the result is 0. The gather fields dEdA_gather and
 * gather_gen are not touched here.
 */
#include "BpSendCons.h"

#include "BpCon.h"
#include "BpConSpec.h"
#include "BpUnit.h"
#include "Network.h"

void BpSendCons::Initialize() { SetConType(BpCon::StatTypeDef()); }

float BpSendCons::Compute_dEdA(BpUnit* su, Network* net) {
  ConSpec* cs = GetConSpec();
  if (!cs || !cs->InheritsFrom(BpConSpec::StatTypeDef())) return 0.0f;
  return static_cast<BpConSpec*>(cs)->Compute_dEdA(this, su, net);
}

TA_TYPE_REG(BpSendCons, SendCons, " group of Bp sending connections", "NO_UPDATE_AFTER CAT_Bp") {
  reg.Method(&BpSendCons::Compute_dEdA, "Compute_dEdA", "CAT_Learning", "get error from units I send to",
             {"su", "net"});
}

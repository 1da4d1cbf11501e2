/*
 * Stores the group's connections as BpCon records and passes a learning rate request for an epoch
 * on to the connection spec; a missing or non-BpConSpec spec is skipped silently.
 */
#include "BpRecvCons.h"

#include "BpCon.h"
#include "BpConSpec.h"

void BpRecvCons::Initialize() { SetConType(BpCon::StatTypeDef()); }

void BpRecvCons::SetCurLrate(int epoch) {
  ConSpec* cs = GetConSpec();
  if (cs && cs->InheritsFrom(BpConSpec::StatTypeDef())) static_cast<BpConSpec*>(cs)->SetCurLrate(epoch);
}

TA_TYPE_REG(BpRecvCons, RecvCons, " group of Bp recv connections", "NO_UPDATE_AFTER CAT_Bp") {
  reg.Method(&BpRecvCons::SetCurLrate, "SetCurLrate", "CAT_Learning", "set current learning rate", {"epoch"});
}

/*
 * Passes a receiving group's weight-change aggregation on to its connection spec. The spec's type
 * is checked before the cast, so a missing spec or one outside the CsConSpec family makes the call
 * do nothing.
 */
#include "CsRecvCons.h"

#include "CsCon.h"
#include "CsConSpec.h"
#include "CsNetwork.h"
#include "CsUnit.h"

// Sets CsCon as the connection type, matching CsSendCons.
void CsRecvCons::Initialize() { SetConType(CsCon::StatTypeDef()); }

void CsRecvCons::Aggregate_dWt(CsUnit* ru, CsNetwork* net, float phase) {
  ConSpec* cs = GetConSpec();
  if (cs && cs->InheritsFrom(CsConSpec::StatTypeDef()))
    static_cast<CsConSpec*>(cs)->Aggregate_dWt(this, ru, net, phase);
}

TA_TYPE_REG(CsRecvCons, RecvCons, "group of constraint-satisfaction receiving connections",
            "NO_UPDATE_AFTER CAT_Cs") {
  reg.Method(&CsRecvCons::Aggregate_dWt, "Aggregate_dWt", "CAT_Learning", "compute weight change",
             {"ru", "net", "phase"});
}

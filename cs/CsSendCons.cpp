/*
 * Sets CsCon as the connection type of sending groups, matching CsRecvCons.
 */
#include "CsSendCons.h"

#include "CsCon.h"

void CsSendCons::Initialize() { SetConType(CsCon::StatTypeDef()); }

TA_TYPE_REG(CsSendCons, SendCons, "group of constraint-satisfaction sending connections",
            "NO_UPDATE_AFTER CAT_Cs") {}

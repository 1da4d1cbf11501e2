/*
 * Gives new sending groups the SoCon connection type and registers the class.
 */
#include "SoSendCons.h"

#include "Network.h"

#include "SoCon.h"

void SoSendCons::Initialize() { SetConType(SoCon::StatTypeDef()); }

TA_TYPE_REG(SoSendCons, SendCons, "group of self-organizing sending connections", "NO_UPDATE_AFTER CAT_Network CAT_So") {}

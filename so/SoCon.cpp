/*
 * Registers the connection record and its pdw member, marked NO_SAVE.
 */
#include "SoCon.h"

#include "Network.h"

TA_TYPE_REG(SoCon, Connection, "generic self-organizing algorithm connection", "NO_UPDATE_AFTER CAT_Network CAT_So") {
  reg.Member(&SoCon::pdw, "pdw", "NO_SAVE", "previous delta-weight change");
}

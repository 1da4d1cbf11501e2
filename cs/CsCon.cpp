/*
 * Registers the connection record; both the momentum history and the coproduct sum are marked
 * NO_SAVE.
 */
#include "CsCon.h"

TA_TYPE_REG(CsCon, Connection, "connection values for constraint satisfaction", "NO_UPDATE_AFTER CAT_Cs") {
  reg.Member(&CsCon::pdw, "pdw", "NO_SAVE", "the previous delta-weight (for momentum)");
  reg.Member(&CsCon::dwt_agg, "dwt_agg", "NO_VIEW NO_SAVE", "variable for aggregating the outer-prods");
}

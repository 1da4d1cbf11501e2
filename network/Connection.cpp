/*
 * Registers the two connection variables, wt and dwt, with the type system, in variable-number
 * order.
 */
#include "Connection.h"

TA_TYPE_REG(Connection, taBase, "base connection between two units", "NO_UPDATE_AFTER CAT_Network") {
  reg.Member(&Connection::wt, "wt", "VIEW_HOT", "synaptic weight of connection");
  reg.Member(&Connection::dwt, "dwt", "VIEW NO_SAVE",
             "change in synaptic weight as computed by learning mechanism");
}

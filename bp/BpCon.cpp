/*
 * Registers the backpropagation connection type, with pdw open to viewing but kept out of saves.
 */
#include "BpCon.h"

TA_TYPE_REG(BpCon, Connection, " Bp connection", "NO_UPDATE_AFTER CAT_Bp") {
  reg.Member(&BpCon::pdw, "pdw", "NO_SAVE",
             "previous delta-weight change -- useful for viewing because current weight change (dwt) is "
             "typically reset to 0 when views are updated");
}

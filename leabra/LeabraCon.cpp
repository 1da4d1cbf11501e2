/*
 * Registers the three values that Leabra adds to the base connection, each marked NO_SAVE; their
 * order follows the value arrays of a group, from pdw at 2 to swt at 4.
 */
#include "LeabraCon.h"

TA_TYPE_REG(LeabraCon, Connection, "Leabra connection",
            "NO_UPDATE_AFTER CAT_Network STEM_BASE CAT_Leabra") {
  reg.Member(&LeabraCon::pdw, "pdw", "VIEW_HOT NO_SAVE",
             "previous delta-weight change -- kept because dwt is reset to 0 at every weight update");
  reg.Member(&LeabraCon::lwt, "lwt", "NO_SAVE",
             "learning weight value -- adapts according to learning rules, in sigmoidal units");
  reg.Member(&LeabraCon::swt, "swt", "NO_SAVE",
             "stable (protein-synthesis dependent) weight value -- copied from lwt when stable weights are computed");
}

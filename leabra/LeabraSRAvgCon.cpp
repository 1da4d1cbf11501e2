/*
 * Registers the two activation-product averages on top of the plain Leabra connection; both are
 * marked NO_SAVE, since they are built up anew while the network runs.
 */
#include "LeabraSRAvgCon.h"

TA_TYPE_REG(LeabraSRAvgCon, LeabraCon,
            "Leabra connection with send-recv average coproduct variables -- required for CTLEABRA_CAL "
            "learning rule and perhaps other situations",
            "NO_UPDATE_AFTER CAT_Network CAT_Leabra") {
  reg.Member(&LeabraSRAvgCon::sravg_s, "sravg_s", "NO_SAVE",
             "short time-scale, most recent (plus phase) average of sender and receiver activation product");
  reg.Member(&LeabraSRAvgCon::sravg_m, "sravg_m", "NO_SAVE",
             "medium time-scale, trial-level average of sender and receiver activation product");
}

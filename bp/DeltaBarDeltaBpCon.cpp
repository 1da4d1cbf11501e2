/*
 * Registers the connection record that carries a learning rate of its own.
 */
#include "DeltaBarDeltaBpCon.h"

TA_TYPE_REG(DeltaBarDeltaBpCon, BpCon, " delta-bar-delta connection object with local learning rate",
            "NO_UPDATE_AFTER CAT_Bp") {
  reg.Member(&DeltaBarDeltaBpCon::lrate, "lrate", "NO_SAVE", "local learning rate");
}

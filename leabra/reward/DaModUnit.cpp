/*
 * Registers a LeabraUnit subtype that adds no members.
 */
#include "DaModUnit.h"

TA_TYPE_REG(DaModUnit, LeabraUnit,
            "obsolete: dopamine modulation is now part of LeabraUnit; kept so that older networks load",
            "DMEM_SHARE_SETS_5 CAT_Leabra") {}

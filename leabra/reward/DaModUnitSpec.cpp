/*
 * Registers a LeabraUnitSpec subtype; the registration body is empty because the class adds no
 * members.
 */
#include "DaModUnitSpec.h"

TA_TYPE_REG(DaModUnitSpec, LeabraUnitSpec,
            "obsolete: dopamine modulation is now part of LeabraUnitSpec (da_mod); kept so that older projects load",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {}

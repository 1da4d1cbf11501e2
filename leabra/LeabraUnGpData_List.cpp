/*
 * Registers the list type by name, with no members of its own.
 */
#include "LeabraUnGpData_List.h"

TA_TYPE_REG(LeabraUnGpData_List, taList<LeabraUnGpData>, "list of unit group data for leabra unit subgroups",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_Network NO_EXPAND_ALL") {}

#include "LeabraUnit_Group.h"

TA_TYPE_REG(LeabraUnit_Group, Unit_Group,
            "for independent subgroups of competing units within a single layer -- optional data structure given use of virt_groups",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE CAT_Network SCOPE_Network NO_EXPAND_ALL UNDO_BARRIER NO_UNIQUE_NAMES CAT_Leabra") {}

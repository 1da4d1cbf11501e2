/*
 * Registers the list type, with no members of its own.
 */
#include "GpTessEl_List.h"

TA_TYPE_REG(GpTessEl_List, taList<GpTessEl>, "list of GpTessEl objects",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_Spec") {}

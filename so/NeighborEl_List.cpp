/*
 * Registers the kernel list type, which adds no members.
 */
#include "NeighborEl_List.h"

#include "Network.h"

TA_TYPE_REG(NeighborEl_List, taList<NeighborEl>, "list of NeighborEl objects",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER") {}

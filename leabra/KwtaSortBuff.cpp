/*
 * Registers the two matrices that together hold unit pointers sorted by group.
 */
#include "KwtaSortBuff.h"

TA_TYPE_REG(KwtaSortBuff, taOBase, "kwta sort buffer -- structured by group and index",
            "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  // A cell's flat index is slot + group * slots per group: with 10 slots, slot 3 of group 2 is
  // cell 23.
  reg.Member(&KwtaSortBuff::kbuff, "kbuff", "NO_SAVE",
             "the buffer: always two-dimensional, [unit index][group index]; dimension 0 is the "
             "number of slots per group, dimension 1 the number of groups; each cell holds a "
             "LeabraUnit pointer (not owned)");
  // Resetting zeroes these counts only, so kbuff must be read no further than they say.
  reg.Member(&KwtaSortBuff::sizes, "sizes", "NO_SAVE",
             "the number of items currently in each group's part of kbuff: always one-dimensional, "
             "[group index]");
}

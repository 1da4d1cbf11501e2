/*
 * Registers the list of standard sort buffers and the names of their positions. CreateStdBuffs has
 * to come before AllocAllBuffs, which shapes only the buffers already in the list.
 */
#include "KwtaSortBuff_List.h"

TA_TYPE_REG(KwtaSortBuff_List, taList<KwtaSortBuff>,
            "list of kwta sort buffs -- a specific number are defined as standard per the enum",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_Network NO_EXPAND_ALL") {
  // N_BUFFS is the list's size, not a position, so it must stay one above the last buffer.
  reg.Enum<KwtaSortBuff_List::StdSortBuffs>(
      "StdSortBuffs", {{"ACTIVE", 0, "standard kwta active list"},
                       {"INACT", 1, "standard kwta inactive list"},
                       {"ACTIVE_2K", 2, "kv2k active list"},
                       {"INACT_2K", 3, "kv2k inactive list"},
                       {"N_BUFFS", 4, "total number of standard buffers"}});
}

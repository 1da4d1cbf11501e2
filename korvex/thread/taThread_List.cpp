/*
 * Registers the list type under taList_impl, with no members of its own.
 */
#include "taThread_List.h"

TA_TYPE_REG(taThread_List, taList_impl, "list of a thread manager's pool threads", "CAT_Thread") {}

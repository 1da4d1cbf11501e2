/*
 * Registers the task list type, with no members of its own.
 */
#include "taTask_List.h"

TA_TYPE_REG(taTask_List, taList_impl, "list of the tasks of a thread manager", "CAT_Thread") {}

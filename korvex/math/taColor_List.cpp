/*
 * Registers the colour list type; it adds no members of its own.
 */
#include "taColor_List.h"

TA_TYPE_REG(taColor_List, taList_impl, "a list of colours", "") {}

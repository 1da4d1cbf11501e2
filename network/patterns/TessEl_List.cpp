/*
 * Registers the element list as a type, adding no members.
 */
#include "TessEl_List.h"

TA_TYPE_REG(TessEl_List, taList<TessEl>, "list of TessEl objects", "NO_UPDATE_AFTER CAT_Spec") {}

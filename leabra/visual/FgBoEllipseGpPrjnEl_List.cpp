/*
 * Registers the element list type; it adds no members to taList.
 */
#include "FgBoEllipseGpPrjnEl_List.h"

TA_TYPE_REG(FgBoEllipseGpPrjnEl_List, taList<FgBoEllipseGpPrjnEl>, "list of FgBoEllipseGpPrjnEl objects",
            "AKA_FgBoGroupingPrjnEl_List") {}

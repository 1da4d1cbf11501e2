/*
 * Registers the RetinaProc type under its category, with no members or methods.
 */
#include "RetinaProc.h"

TA_TYPE_REG(RetinaProc, taNBase, "retina and V1 image processing that feeds the input layers of a network",
            "CAT_Image") {}

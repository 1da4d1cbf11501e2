/*
 * Registers the distance type and its two members with the type system, under the names and
 * descriptions it uses for them.
 */
#include "LayerDistances.h"

TA_TYPE_REG(LayerDistances, taOBase, "specifies distance from input/output layers",
            "INLINE NO_UPDATE_AFTER CAT_Network") {
  reg.Member(&LayerDistances::fm_input, "fm_input", "",
             "how many layers between closest input layer and me (-1 if unknown)");
  reg.Member(&LayerDistances::fm_output, "fm_output", "",
             "how many layers between closest output layer and me (-1 if unknown)");
}

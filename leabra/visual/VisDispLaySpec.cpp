/*
 * Registers the settings that choose between maximum and mean pooling, switch the cap by other
 * resolutions on or off, and limit the cycles in which disparity is computed, with their default
 * values and help texts.
 */
#include "VisDispLaySpec.h"

TA_TYPE_REG(VisDispLaySpec, taOBase, "visual disparity layer specs", "INLINE") {
  reg.Member(&VisDispLaySpec::max_l, "max_l", "DEF_true",
             "left = maximum of the weighted left-eye inputs; otherwise their mean");
  reg.Member(&VisDispLaySpec::incl_other_res, "incl_other_res", "DEF_true",
             "include other-resolution disparity layers connected to this one: looks for VisDisparityLayerSpec layers "
             "and caps by their units' misc_1 values");
  reg.Member(&VisDispLaySpec::updt_cycles, "updt_cycles", "DEF_-1:5",
             "how many cycles to compute the values for (-1 = always) -- the computation is expensive and static "
             "inputs need no more");
}

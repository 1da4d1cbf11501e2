/*
 * Registers the weight-limit type with the type system, so that its limit kinds and bounds can be
 * edited by name and its limiting functions called from scripts.
 */
#include "WeightLimits.h"

TA_TYPE_REG(WeightLimits, taOBase, " specifies weight limits for connections", "INLINE NO_UPDATE_AFTER CAT_Network ") {
  reg.Enum<WeightLimits::LimitType>("LimitType",
                                    {{"NONE", WeightLimits::NONE, "no weight limitations"},
                                     {"GT_MIN", WeightLimits::GT_MIN, "constrain weights to be greater than min value"},
                                     {"LT_MAX", WeightLimits::LT_MAX, "constrain weights to be less than max value"},
                                     {"MIN_MAX", WeightLimits::MIN_MAX, "constrain weights to be within min and max values"}});
  reg.Member(&WeightLimits::type, "type", "", "type of weight limitation to impose");
  // The flag lists the types under which ApplyLimits does not read min; the line for max does the
  // same.
  reg.Member(&WeightLimits::min, "min", "CONDSHOW_OFF_type:NONE,LT_MAX", "minimum weight value (if applicable)");
  reg.Member(&WeightLimits::max, "max", "CONDSHOW_OFF_type:NONE,GT_MIN", "maximum weight value (if applicable)");
  reg.Member(&WeightLimits::sym, "sym", "", "if true, also symmetrize with reciprocal connections");
  // The forms returning a value are registered because the others change their argument in place:
  // with max 1, a script passing 1.5 gets 1 back.
  reg.Method(&WeightLimits::ApplyMinLimit_Script, "ApplyMinLimit", "", " wt raised to min when below it", {"wt"});
  reg.Method(&WeightLimits::ApplyMaxLimit_Script, "ApplyMaxLimit", "", " wt lowered to max when above it", {"wt"});
  reg.Method(&WeightLimits::ApplyLimits_Script, "ApplyLimits", "", " wt within the limits of the type", {"wt"});
}

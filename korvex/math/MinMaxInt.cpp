/*
 * Makes the inclusive integer bounds, the clip and the containment test reachable by name through
 * the type registration.
 */
#include "MinMaxInt.h"

TA_TYPE_REG(MinMaxInt, taOBase, "minimum-maximum values (inclusive)", "INLINE") {
  reg.Member(&MinMaxInt::min, "min", "", "minimum value");
  reg.Member(&MinMaxInt::max, "max", "", "maximum value");
  reg.Method(&MinMaxInt::Clip, "Clip", "", "val clipped into the range", {"val"});
  reg.Method(&MinMaxInt::RangeTest, "RangeTest", "", "whether val lies within min..max", {"val"});
}

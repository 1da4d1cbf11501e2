/*
 * Registers Aggregate with the type system and turns operator codes into names. The codes appear
 * in three places that must agree: the enum in the header, the registered list with its explicit
 * numbers, and the array in GetAggName, which has no numbers and relies on order alone.
 */
#include "Aggregate.h"

TA_TYPE_REG(Aggregate, taOBase, "aggregation of many values into one", "INLINE") {
  reg.Enum<Aggregate::Operator>("Operator", {
    {"GROUP", 0, "group by this value"}, {"FIRST", 1, "the first value"}, {"LAST", 2, "the last value"},
    {"FIND_FIRST", 3, "index of the first value that satisfies rel"},
    {"FIND_LAST", 4, "index of the last value that satisfies rel"},
    {"MIN", 5, "smallest value"}, {"MAX", 6, "largest value"},
    {"ABS_MIN", 7, "smallest absolute value"}, {"ABS_MAX", 8, "largest absolute value"},
    {"SUM", 9, "sum"}, {"PROD", 10, "product"}, {"MEAN", 11, "mean"},
    {"VAR", 12, "variance (divided by n)"}, {"SS", 13, "sum of squared deviations from the mean"},
    {"STDEV", 14, "standard deviation"}, {"SEM", 15, "standard error of the mean"},
    {"N", 16, "number of values"}, {"COUNT", 17, "number of values that satisfy rel"},
    {"MEDIAN", 18, "middle value"}, {"MODE", 19, "most frequent value"},
    {"QUANTILE", 20, "value at proportion prop of the sorted values"},
    {"ABS_SUM", 21, "sum of absolute values"}, {"NONE", 22, "no aggregation"}});
  reg.Member(&Aggregate::op, "op", "", "how to aggregate the values");
  reg.Member(&Aggregate::rel, "rel", "CONDSHOW_ON_op:COUNT,FIND_FIRST,FIND_LAST", "the relation that values are tested with");
  reg.Member(&Aggregate::prop, "prop", "CONDSHOW_ON_op:QUANTILE MIN_0 MAX_1", "proportion of the sorted values for QUANTILE");
}

taString Aggregate::GetAggName() const {
  // Indexed by the operator's code, so a name's place is its value: MEAN is 11 and stands twelfth.
  // A new operator needs its entry at the matching place.
  static const char* names[] = {"GROUP", "FIRST", "LAST", "FIND_FIRST", "FIND_LAST", "MIN", "MAX",
                                "ABS_MIN", "ABS_MAX", "SUM", "PROD", "MEAN", "VAR", "SS", "STDEV",
                                "SEM", "N", "COUNT", "MEDIAN", "MODE", "QUANTILE", "ABS_SUM", "NONE"};
  int i = (int)op;
  // The upper bound is NONE, the last entry; a code outside 0..22 gives a string made from the
  // number instead.
  return (i >= 0 && i <= (int)NONE) ? taString(names[i]) : taString(i);
}

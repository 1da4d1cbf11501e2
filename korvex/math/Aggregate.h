#pragma once
// Aggregate: how many values reduce to one (a column over rows, a matrix to a scalar).
// The operator codes are fixed (saved specs use them); NONE (22) means no aggregation.
// COUNT, FIND_FIRST and FIND_LAST test values with `rel`; QUANTILE uses `prop`.

#include "taOBase.h"
#include "Relation.h"

class Aggregate : public taOBase {
 public:
  enum Operator {
    GROUP = 0,       // group by this value (the first value)
    FIRST = 1,
    LAST = 2,
    FIND_FIRST = 3,  // index of the first value that satisfies rel (-1 if none)
    FIND_LAST = 4,   // index of the last such value
    MIN = 5,
    MAX = 6,
    ABS_MIN = 7,     // smallest absolute value
    ABS_MAX = 8,     // largest absolute value
    SUM = 9,
    PROD = 10,
    MEAN = 11,
    VAR = 12,        // variance about the mean, divided by n
    SS = 13,         // sum of squared deviations from the mean
    STDEV = 14,      // square root of VAR
    SEM = 15,        // STDEV / sqrt(n)
    N = 16,          // number of values
    COUNT = 17,      // number of values that satisfy rel
    MEDIAN = 18,
    MODE = 19,       // most frequent value (the smallest among ties)
    QUANTILE = 20,   // the value at proportion prop of the sorted values
    ABS_SUM = 21,    // sum of absolute values
    NONE = 22,       // no aggregation
  };

  Operator op;    // how to aggregate the values
  Relation rel;   // test for COUNT, FIND_FIRST and FIND_LAST
  double prop;    // proportion in 0..1 for QUANTILE

  taString GetAggName() const;   // the operator's name ("MEAN" ...)
  taString GetDisplayName() const override { return GetAggName(); }

  TA_SIMPLE_BASEFUNS(Aggregate, taOBase);
 private:
  void Initialize() { op = NONE; prop = 0.5; rel.rel = Relation::EQUAL; rel.val = Variant(1.0); }
  void Destroy() {}
};

#pragma once
// Relation: a comparison of a value against a stored reference value `val`, as used to
// prune connections, count values and select rows. CONTAINS and NOT_CONTAINS compare the
// text forms; the others compare numbers (text when either side is not numeric).

#include "taOBase.h"

class Relation : public taOBase {
 public:
  enum Relations {
    EQUAL = 0,
    NOTEQUAL = 1,
    LESSTHAN = 2,
    GREATERTHAN = 3,
    LESSTHANOREQUAL = 4,
    GREATERTHANOREQUAL = 5,
    CONTAINS = 6,
    NOT_CONTAINS = 7,
  };

  Relations rel;   // how the value is compared with val
  Variant val;     // the reference value

  // x rel val
  bool Evaluate(double x) const { return Evaluate(x, rel, val.toDouble()); }
  bool EvaluateVar(const Variant& x) const;
  // x rel cmp, for callers that keep the relation and reference apart
  static bool Evaluate(double x, Relations rel, double cmp);
  static taString RelationLabel(Relations rel);   // "=", "!=", "<" ... "contains"
  taString GetDisplayName() const override;

  TA_SIMPLE_BASEFUNS(Relation, taOBase);
 private:
  void Initialize() { rel = LESSTHANOREQUAL; val = Variant(0.0); }
  void Destroy() {}
};

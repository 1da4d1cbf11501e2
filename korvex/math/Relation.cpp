/*
 * Decides whether a value stands in the chosen relation to a reference, either as numbers or as
 * text. Evaluate takes doubles; EvaluateVar picks the form from the two variants and hands numeric
 * pairs to Evaluate. The labels serve the display name.
 */
#include "Relation.h"

TA_TYPE_REG(Relation, taOBase, "counts or selects values by comparing them with a reference value", "INLINE") {
  reg.Enum<Relation::Relations>("Relations", {
    {"EQUAL", 0, "="}, {"NOTEQUAL", 1, "!="}, {"LESSTHAN", 2, "<"}, {"GREATERTHAN", 3, ">"},
    {"LESSTHANOREQUAL", 4, "<="}, {"GREATERTHANOREQUAL", 5, ">="},
    {"CONTAINS", 6, "contains (text)"}, {"NOT_CONTAINS", 7, "does not contain (text)"}});
  reg.Member(&Relation::rel, "rel", "", "relation of the value to the reference val");
  reg.Member(&Relation::val, "val", "", "the reference value that values are compared with");
  reg.Method(&Relation::Evaluate, "Evaluate", "", "whether x rel val holds", {"x"});
  reg.StaticMethod(&Relation::RelationLabel, "RelationLabel", "", "the label of a relation", {"rel"});
}

bool Relation::Evaluate(double x, Relations rel, double cmp) {
  switch (rel) {
    case EQUAL: return x == cmp;
    case NOTEQUAL: return x != cmp;
    case LESSTHAN: return x < cmp;
    case GREATERTHAN: return x > cmp;
    case LESSTHANOREQUAL: return x <= cmp;
    case GREATERTHANOREQUAL: return x >= cmp;
    // Numbers are searched as text: 125 contains 25.
    case CONTAINS: return taString(x).contains(taString(cmp));
    case NOT_CONTAINS: return !taString(x).contains(taString(cmp));
  }
  return false;
}

bool Relation::EvaluateVar(const Variant& x) const {
  // Comes before the numeric test, so text search applies even when both sides are numbers.
  if (rel == CONTAINS || rel == NOT_CONTAINS) {
    bool has = x.toString().contains(val.toString());
    return rel == CONTAINS ? has : !has;
  }
  if (x.isNumeric() && val.isNumeric()) return Evaluate(x.toDouble(), rel, val.toDouble());
  // Character order, not numeric order: "10" sorts before "9". The sign of c then stands in for
  // the comparison with the reference.
  int c = x.toString().str().compare(val.toString().str());
  switch (rel) {
    case EQUAL: return c == 0;
    case NOTEQUAL: return c != 0;
    case LESSTHAN: return c < 0;
    case GREATERTHAN: return c > 0;
    case LESSTHANOREQUAL: return c <= 0;
    case GREATERTHANOREQUAL: return c >= 0;
    default: return false;
  }
}

taString Relation::RelationLabel(Relations rel) {
  // Indexed by the enum value, so the order must follow Relations; a value outside 0 .. 7 gives
  // "?".
  static const char* labels[] = {"=", "!=", "<", ">", "<=", ">=", "contains", "not contains"};
  int i = (int)rel;
  return (i >= 0 && i < 8) ? taString(labels[i]) : taString("?");
}

taString Relation::GetDisplayName() const { return RelationLabel(rel) + " " + val.toString(); }

/*
 * Compares one value with cmp and gives a yes or no. Eval neither looks at `on` nor fetches the
 * column's value, so the caller does both.
 */
#include "DataSelectEl.h"

bool DataSelectEl::Eval(const Variant& val) const {
  // Handled before the numeric case because containment is about text: 12 contains 2.
  if (rel == Relation::CONTAINS || rel == Relation::NOT_CONTAINS) {
    bool has = val.toString().contains(cmp.toString());
    return rel == Relation::CONTAINS ? has : !has;
  }
  // Both sides must be numeric. Otherwise 10 against "9a" is compared as text, where "10" comes
  // first because '1' sorts before '9'.
  if (val.isNumeric() && cmp.isNumeric()) return Relation::Evaluate(val.toDouble(), rel, cmp.toDouble());
  int c = val.toString().str().compare(cmp.toString().str());
  switch (rel) {
    case Relation::EQUAL: return c == 0;
    case Relation::NOTEQUAL: return c != 0;
    case Relation::LESSTHAN: return c < 0;
    case Relation::GREATERTHAN: return c > 0;
    case Relation::LESSTHANOREQUAL: return c <= 0;
    case Relation::GREATERTHANOREQUAL: return c >= 0;
    default: return false;
  }
}

taString DataSelectEl::GetDisplayName() const {
  return col_name + " " + Relation::RelationLabel(rel) + " " + cmp.toString();
}

TA_TYPE_REG(DataSelectEl, DataOpEl, "a row-selection test: a column's value compared with a value", "INLINE") {
  reg.Member(&DataSelectEl::on, "on", "DEF_true", "use this test in the selection");
  reg.Member(&DataSelectEl::rel, "rel", "CONDSHOW_ON_on", "how the column value is compared with cmp");
  reg.Member(&DataSelectEl::cmp, "cmp", "CONDSHOW_ON_on", "the value that the column value is compared with");
  reg.Method(&DataSelectEl::Eval, "Eval", "", "whether val rel cmp holds", {"val"});
}

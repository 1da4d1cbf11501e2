#pragma once
// DataSelectEl: one row-selection test: the row's value in the named column compared with
// `cmp` by `rel`. Numbers compare as numbers, anything else as text; CONTAINS and
// NOT_CONTAINS compare the text forms (the rules of Relation). An element that is not `on`
// takes no part in a selection.

#include "DataOpEl.h"
#include "Relation.h"

class DataSelectEl : public DataOpEl {
 public:
  bool on;                   // use this test in the selection
  Relation::Relations rel;   // how the column value is compared with cmp
  Variant cmp;               // the value compared against

  // whether val rel cmp holds
  bool Eval(const Variant& val) const;
  taString GetDisplayName() const override;

  TA_BASEFUNS(DataSelectEl, DataOpEl);
 public:
  void Copy_(const DataSelectEl& cp) { on = cp.on; rel = cp.rel; cmp = cp.cmp; }
 private:
  void Initialize() { on = true; rel = Relation::EQUAL; }
  void Destroy() {}
};

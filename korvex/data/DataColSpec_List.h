#pragma once
// DataColSpec_List: column specs in column order. It may hold specs it only links (a
// monitor gathers the specs its items own); the schema update works the same either way.

#include "taList.h"
#include "DataColSpec.h"

class DataColSpec_List : public taList<DataColSpec> {
 public:
  // makes dt's columns match the specs: finds or makes each spec's column (name, value type,
  // cell geometry; a column of another type or shape is remade at its place), removes the
  // columns no spec names when remove_orphans is on, and sets each spec's col_num
  void UpdateDataTableCols(DataTable* dt, bool remove_orphans = true);

  TA_BASEFUNS_NOCOPY(DataColSpec_List, taList<DataColSpec>);
 private:
  void Initialize() { SetBaseType(DataColSpec::StatTypeDef()); }
  void Destroy() {}
};

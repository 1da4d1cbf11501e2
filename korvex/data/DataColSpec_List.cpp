#include "DataColSpec_List.h"
#include "DataTable.h"

#include <set>

void DataColSpec_List::UpdateDataTableCols(DataTable* dt, bool remove_orphans) {
  if (!dt) return;
  dt->StructUpdate(true);
  if (remove_orphans) {
    std::set<taString> wanted;
    for (DataColSpec* cs : *this) wanted.insert(cs->name);
    for (int i = dt->cols() - 1; i >= 0; --i)
      if (!wanted.count(dt->data.FastEl(i)->name)) dt->data.RemoveIdx(i);
  }
  // orphans go first: afterwards a new column is appended and a remade one keeps its place,
  // so the index each spec gets stays valid
  for (DataColSpec* cs : *this) cs->FindMakeDataCol(dt);
  dt->StructUpdate(false);
}

TA_TYPE_REG(DataColSpec_List, taList<DataColSpec>, "a list of data table column specs", "CAT_Data") {}

/*
 * Resolves a column name to an index in one given table.
 */
#include "DataOpEl.h"

#include "DataTable.h"

bool DataOpEl::GetColumns(DataTable* dt) {
  // A failed lookup overwrites the earlier index with -1. The empty-name test keeps an unset
  // element from matching a column without a name.
  col_idx = (dt && !col_name.empty()) ? dt->FindColNameIdx(col_name) : -1;
  return col_idx >= 0;
}

TA_TYPE_REG(DataOpEl, taOBase, "names a column of a data table for a data operation", "INLINE") {
  reg.Member(&DataOpEl::col_name, "col_name", "", "name of the column to operate on");
  reg.Member(&DataOpEl::col_idx, "col_idx", "READ_ONLY NO_SAVE HIDDEN",
             "index of the column in the table last looked up (-1 = not found)");
  reg.Method(&DataOpEl::GetColumns, "GetColumns", "", "looks the column up in a table", {"dt"});
  reg.Method(&DataOpEl::ClearColumns, "ClearColumns", "", "forgets the looked-up column");
}

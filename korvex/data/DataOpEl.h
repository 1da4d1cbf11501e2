#pragma once
// DataOpEl: names one column of a data table for a data operation (an aggregation source,
// a row selection). `col_name` is what the user sets; `col_idx` is the index of that column
// in the table the operation last looked it up in (GetColumns), -1 when there is none.

#include "taOBase.h"

class DataTable;

class DataOpEl : public taOBase {
 public:
  taString col_name;   // name of the column to operate on
  int col_idx;         // index of the column in the last table looked up (-1 = not found)

  // looks col_name up in dt; false (col_idx -1) when dt is null or has no such column
  virtual bool GetColumns(DataTable* dt);
  virtual void ClearColumns() { col_idx = -1; }
  taString GetDisplayName() const override { return col_name; }

  TA_BASEFUNS(DataOpEl, taOBase);
 public:
  void Copy_(const DataOpEl& cp) { col_name = cp.col_name; col_idx = cp.col_idx; }
 private:
  void Initialize() { col_idx = -1; }
  void Destroy() {}
};

#pragma once
// DataSelectSpec: the tests that choose rows of a data table (taDataProc::SelectRows). A
// row is selected when all (AND) or any (OR) of the tests that are on hold for it; with no
// test on, every row is selected. The tests are owned by the list.

#include "taList.h"
#include "DataSelectEl.h"

class DataTable;

class DataSelectSpec : public taList<DataSelectEl> {
 public:
  enum CombOp {
    AND = 0,   // every test must hold
    OR = 1,    // one test suffices
  };

  CombOp comb_op;   // how the tests combine

  // looks every test's column up in dt (col_idx); false when a test that is on names none
  bool GetColumns(DataTable* dt);
  void ClearColumns();

  TA_BASEFUNS(DataSelectSpec, taList<DataSelectEl>);
 public:
  void Copy_(const DataSelectSpec& cp) { comb_op = cp.comb_op; }
 private:
  void Initialize() { comb_op = AND; }
  void Destroy() {}
};

/*
 * Resolves the columns of all the tests in one pass and registers how they combine.
 */
#include "DataSelectSpec.h"

#include "DataTable.h"

bool DataSelectSpec::GetColumns(DataTable* dt) {
  bool ok = true;
  for (DataSelectEl* el : *this) {
    if (!el) continue;
    // The loop goes on after a failure so that every test gets a fresh col_idx. A test that is off
    // is looked up too, but its missing column does not fail the call.
    if (!el->GetColumns(dt) && el->on) ok = false;
  }
  return ok;
}

void DataSelectSpec::ClearColumns() {
  for (DataSelectEl* el : *this) if (el) el->ClearColumns();
}

TA_TYPE_REG(DataSelectSpec, taList_impl, "tests that choose rows of a data table, combined by AND or OR", "") {
  reg.Enum<DataSelectSpec::CombOp>("CombOp", {{"AND", 0, "every test must hold"},
                                              {"OR", 1, "one test suffices"}});
  reg.Member(&DataSelectSpec::comb_op, "comb_op", "", "how the tests combine");
  reg.Method(&DataSelectSpec::GetColumns, "GetColumns", "", "looks every test's column up in a table", {"dt"});
}

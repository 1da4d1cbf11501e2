/*
 * Builds one table from another: the column layout is copied first, then the rows that pass a set
 * of tests. SelectRows resolves and checks the tests, collects the passing row numbers, and only
 * then resets dst through CopyColumns and fills it. Since dst gets its columns in src's order, a
 * column index means the same column in both tables.
 */
#include "taDataProc.h"

#include "DataSelectSpec.h"
#include "DataTable.h"
#include "taMisc.h"

#include <vector>

bool taDataProc::CopyColumns(DataTable* dst, const DataTable* src) {
  if (!dst || !src) return false;
  dst->StructUpdate(true);
  dst->Reset();
  for (int i = 0; i < src->cols(); ++i) {
    DataCol* sc = src->data.FastEl(i);
    if (sc->is_matrix) dst->NewColMatrixN(sc->valtype, sc->name, sc->cell_geom);
    else dst->NewCol(sc->valtype, sc->name);
  }
  dst->StructUpdate(false);
  return true;
}

bool taDataProc::SelectRows(DataTable* dst, DataTable* src, DataSelectSpec* spec) {
  if (!src) { taMisc::Error("taDataProc::SelectRows", "src data table is NULL"); return false; }
  if (!dst) { taMisc::Error("taDataProc::SelectRows", "dst data table is NULL"); return false; }
  if (dst == src) {
    taMisc::Error("taDataProc::SelectRows", "dst cannot be the same as src:", src->GetName());
    return false;
  }
  if (!spec) { taMisc::Error("taDataProc::SelectRows", "select spec is NULL"); return false; }

  // check every enabled test before touching dst
  struct Test { const DataSelectEl* el; const DataCol* col; };
  std::vector<Test> tests;
  for (DataSelectEl* el : *spec) {
    if (!el || !el->on) continue;
    // Must come before col_idx is read below: it looks the column up in src.
    if (!el->GetColumns(src)) {
      taMisc::Error("taDataProc::SelectRows", "select column:", el->col_name, "not found in data table:",
                    src->GetName());
      return false;
    }
    const DataCol* col = src->data.FastEl(el->col_idx);
    if (col->is_matrix) {
      taMisc::Error("taDataProc::SelectRows", "select column:", el->col_name,
                    "is a matrix column -- only scalar columns can select rows");
      return false;
    }
    tests.push_back({el, col});
  }

  std::vector<int> sel;
  for (int r = 0; r < src->rows; ++r) {
    // AND starts true and stops at the first failure; OR starts false and stops at the first
    // success. With no enabled test both start true, so every row is copied.
    bool pass = tests.empty() || spec->comb_op == DataSelectSpec::AND;
    for (const Test& t : tests) {
      bool ok = t.el->Eval(t.col->GetValAsVar(r));
      if (spec->comb_op == DataSelectSpec::AND) { if (!ok) { pass = false; break; } }
      else if (ok) { pass = true; break; }
    }
    if (pass) sel.push_back(r);
  }

  dst->StructUpdate(true);
  // Cannot return false here, since both tables were found non-null above.
  CopyColumns(dst, src);
  if (!sel.empty()) dst->AddRows((int)sel.size());
  for (int c = 0; c < src->cols(); ++c) {
    DataCol* sc = src->data.FastEl(c);
    DataCol* dc = dst->data.FastEl(c);
    int n = sc->cell_size();
    // i is the row in dst and sel[i] the row in src: with sel = {1, 4}, source row 4 lands in row
    // 1.
    for (int i = 0; i < (int)sel.size(); ++i) {
      for (int k = 0; k < n; ++k) dc->SetValAsVarM(sc->GetValAsVarM(sel[i], k), i, k);
    }
  }
  dst->StructUpdate(false);
  return true;
}

TA_TYPE_REG(taDataProc, taNBase, "data-table operations that make one table from another", "") {
  reg.StaticMethod(&taDataProc::SelectRows, "SelectRows", "",
                   "copies the rows of src that satisfy spec into dst (given src's columns)", {"dst", "src", "spec"});
  reg.StaticMethod(&taDataProc::CopyColumns, "CopyColumns", "",
                   "makes dst an empty table with the columns of src", {"dst", "src"});
}

// Column specs and the schema update of a table from a spec list: columns found, made,
// remade in place when their type or shape changes, orphans removed or kept, and the
// column index each spec is left with.

#include <gtest/gtest.h>

#include "DataColSpec_List.h"
#include "DataTable.h"
#include "taMsgSink.h"

namespace {

DataColSpec* AddSpec(DataColSpec_List& l, const char* nm, taBase::ValType vt, int dims = 0, int d0 = 0, int d1 = 0) {
  DataColSpec* cs = l.New(1);
  cs->name = nm;
  cs->val_type = vt;
  if (dims > 0) cs->SetCellGeom(dims, d0, d1);
  return cs;
}

std::string Cols(const DataTable& dt) {
  std::string r;
  for (int i = 0; i < dt.cols(); ++i) {
    DataCol* dc = dt.data.FastEl(i);
    if (!r.empty()) r += " ";
    r += dc->name.chars();
    r += ":";
    r += DataCol::ValTypeName(dc->valtype).chars();
    if (dc->is_matrix) r += dc->cell_geom.ToString().chars();
  }
  return r;
}

}  // namespace

TEST(DataColSpec, UpdateDataTableCols) {
  DataTable dt;
  dt.NewCol(taBase::VT_STRING, "orphan");
  dt.NewCol(taBase::VT_INT, "b");
  dt.AddRows(2);
  dt.SetVal(Variant(7), "b", 1);

  DataColSpec_List specs;
  DataColSpec* a = AddSpec(specs, "a", taBase::VT_FLOAT, 2, 2, 3);
  DataColSpec* b = AddSpec(specs, "b", taBase::VT_INT);
  EXPECT_EQ(a->col_num, -1);
  EXPECT_EQ(a->CellSize(), 6);
  EXPECT_EQ(b->CellSize(), 1);
  specs.UpdateDataTableCols(&dt, false);
  EXPECT_EQ(Cols(dt), "orphan:String b:int a:float[2,3]");   // orphan kept, b found, a made
  EXPECT_EQ(b->col_num, 1);
  EXPECT_EQ(a->col_num, 2);
  EXPECT_EQ(dt.GetVal("b", 1).toInt(), 7);   // a matching column keeps its values
  EXPECT_EQ(dt.rows, 2);

  // orphans go; b changes type (remade at its place), a changes shape
  b->val_type = taBase::VT_DOUBLE;
  a->SetCellGeom(1, 4);
  specs.UpdateDataTableCols(&dt, true);
  EXPECT_EQ(Cols(dt), "b:double a:float[4]");
  EXPECT_EQ(b->col_num, 0);
  EXPECT_EQ(a->col_num, 1);

  // a scalar spec for a matrix column
  a->is_matrix = false;
  specs.UpdateDataTableCols(&dt, true);
  EXPECT_EQ(Cols(dt), "b:double a:float");
  EXPECT_EQ(a->col_num, 1);

  // linked specs work the same; a spec without a valid geometry is reported, no column
  DataColSpec_List links;
  links.Link(b);
  DataColSpec* bad = AddSpec(links, "bad", taBase::VT_FLOAT);
  bad->is_matrix = true;
  taMsgCapture cap;
  links.UpdateDataTableCols(&dt, true);
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_EQ(bad->col_num, -1);
  EXPECT_EQ(Cols(dt), "b:double");
  EXPECT_EQ(b->col_num, 0);
  EXPECT_EQ(b->GetOwner(), &specs);   // linking does not take ownership
  links.UpdateDataTableCols(nullptr, true);   // no table: nothing happens
}

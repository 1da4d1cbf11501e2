// Row selection: DataOpEl column lookup, DataSelectEl comparisons, DataSelectSpec AND/OR and
// taDataProc::SelectRows (columns, matrix cells, reports on a bad spec).
#include <gtest/gtest.h>

#include "DataSelectSpec.h"
#include "DataTable.h"
#include "taDataProc.h"
#include "taMsgSink.h"

namespace {

// name (text), trial (int), err (float), act (2-cell float matrix)
void MakeSrc(DataTable& dt) {
  // The order of the columns matters: the lookup test expects "err" at index 2.
  dt.NewCol(taBase::VT_STRING, "name");
  dt.NewCol(taBase::VT_INT, "trial");
  dt.NewCol(taBase::VT_FLOAT, "err");
  dt.NewColMatrix(taBase::VT_FLOAT, "act", 1, 2);
  const char* names[] = {"alpha", "beta", "gamma", "alphabet"};
  const float errs[] = {0.5f, 0.0f, 1.5f, 0.25f};
  for (int r = 0; r < 4; ++r) {
    dt.AddBlankRow();
    dt.SetVal(names[r], "name", r);
    // The trial number equals the source row, so a result table tells which rows were selected.
    dt.SetVal(r, "trial", r);
    dt.SetVal(errs[r], "err", r);
    // Cell values encode their place: row 3 holds 30 and 31, so a cell copied from a wrong row or
    // position is noticed.
    dt.SetValAsVarM(10.0f * r, "act", r, 0);
    dt.SetValAsVarM(10.0f * r + 1.0f, "act", r, 1);
  }
}

// Returns the new element so that a caller can change it further, as the AND/OR test does to
// switch one off.
DataSelectEl* AddTest(DataSelectSpec& sp, const char* col, Relation::Relations rel, const Variant& cmp) {
  DataSelectEl* el = sp.New();
  el->col_name = col;
  el->rel = rel;
  el->cmp = cmp;
  return el;
}

// Keeps the order of the rows, so comparing the result checks the order of selection as well as
// the set.
std::vector<int> Trials(const DataTable& dt) {
  std::vector<int> v;
  for (int r = 0; r < dt.rows; ++r) v.push_back(dt.GetValAsInt("trial", r));
  return v;
}

}  // namespace

TEST(DataOpEl, LooksUpColumnIndex) {
  DataTable dt;
  MakeSrc(dt);
  DataOpEl op;
  op.col_name = "err";
  EXPECT_TRUE(op.GetColumns(&dt));
  EXPECT_EQ(op.col_idx, 2);
  op.col_name = "nope";
  EXPECT_FALSE(op.GetColumns(&dt));
  EXPECT_EQ(op.col_idx, -1);
  // The name is valid again, so the failure below can come only from the null table.
  op.col_name = "err";
  EXPECT_FALSE(op.GetColumns(nullptr));
  EXPECT_EQ(op.col_idx, -1);
}

TEST(DataSelectEl, ComparesNumbersAndText) {
  // The tested value is the left operand and cmp the right one: with LESSTHAN, val 1 and cmp 1.5
  // the test is 1 < 1.5, which holds. For CONTAINS, val is the text searched and cmp the piece
  // looked for.
  struct Case { Relation::Relations rel; Variant cmp; Variant val; bool expect; };
  const Case cases[] = {
      {Relation::EQUAL, Variant(2), Variant(2.0), true},
      {Relation::NOTEQUAL, Variant(2), Variant(2.0), false},
      {Relation::LESSTHAN, Variant(1.5), Variant(1), true},
      {Relation::GREATERTHAN, Variant(1.5), Variant(1), false},
      {Relation::LESSTHANOREQUAL, Variant(1), Variant(1), true},
      {Relation::GREATERTHANOREQUAL, Variant(1), Variant(0.5), false},
      // text compares as text, not as a number 0
      {Relation::EQUAL, Variant("beta"), Variant("beta"), true},
      {Relation::EQUAL, Variant("beta"), Variant("alpha"), false},
      {Relation::LESSTHAN, Variant("beta"), Variant("alpha"), true},
      {Relation::CONTAINS, Variant("pha"), Variant("alphabet"), true},
      {Relation::NOT_CONTAINS, Variant("pha"), Variant("beta"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Relation::RelationLabel(c.rel).chars());
    DataSelectEl el;
    el.rel = c.rel;
    el.cmp = c.cmp;
    EXPECT_EQ(el.Eval(c.val), c.expect) << c.val.toString().chars() << " vs " << c.cmp.toString().chars();
  }
  // scripts and saved files set the relation by its name
  DataSelectEl el;
  ASSERT_TRUE(el.SetMemberStr("rel", "NOT_CONTAINS"));
  EXPECT_EQ(el.rel, Relation::NOT_CONTAINS);
  EXPECT_EQ(el.GetMemberStrVal("rel"), "NOT_CONTAINS");
}

TEST(TaDataProc, SelectRowsAndOrAndOff) {
  DataTable src;
  MakeSrc(src);
  // The err test passes rows 0 and 2, the name test rows 0 and 3. AND leaves row 0, and OR gives
  // 0, 2 and 3.
  struct Case { const char* what; DataSelectSpec::CombOp op; bool second_on; std::vector<int> expect; };
  // tests: err >= 0.5, name contains "alpha"
  const Case cases[] = {
      {"and", DataSelectSpec::AND, true, {0}},
      {"or", DataSelectSpec::OR, true, {0, 2, 3}},
      {"and, second off", DataSelectSpec::AND, false, {0, 2}},
      {"or, second off", DataSelectSpec::OR, false, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataSelectSpec sp;
    sp.comb_op = c.op;
    // Row 0 has an err of exactly 0.5, which binary floating point holds exactly, so it checks
    // that the bound itself is included.
    AddTest(sp, "err", Relation::GREATERTHANOREQUAL, Variant(0.5));
    // A test that is off must be left out, not given a fixed result: counted as false it would
    // empty the AND selection, counted as true it would let all four rows through OR.
    AddTest(sp, "name", Relation::CONTAINS, Variant("alpha"))->on = c.second_on;
    DataTable dst;
    ASSERT_TRUE(taDataProc::SelectRows(&dst, &src, &sp));
    EXPECT_EQ(Trials(dst), c.expect);
  }
}

TEST(TaDataProc, SelectRowsCopiesColumnsAndMatrixCells) {
  DataTable src;
  MakeSrc(src);
  DataTable dst;
  dst.NewCol(taBase::VT_DOUBLE, "stale");   // a destination's old columns and rows go
  dst.AddBlankRow();
  DataSelectSpec sp;
  // Selects source rows 2 and 3, which become rows 0 and 1 of dst; the checks below use the new
  // numbers.
  AddTest(sp, "trial", Relation::GREATERTHAN, Variant(1));
  ASSERT_TRUE(taDataProc::SelectRows(&dst, &src, &sp));
  ASSERT_EQ(dst.cols(), 4);
  EXPECT_EQ(dst.FindColName("stale"), nullptr);
  DataCol* act = dst.FindColName("act");
  ASSERT_NE(act, nullptr);
  EXPECT_TRUE(act->is_matrix);
  EXPECT_EQ(act->cell_size(), 2);
  EXPECT_EQ(dst.data.FastEl(0)->valtype, taBase::VT_STRING);
  ASSERT_EQ(dst.rows, 2);
  EXPECT_EQ(dst.GetValAsString("name", 0), "gamma");
  EXPECT_EQ(dst.GetValAsString("name", 1), "alphabet");
  EXPECT_FLOAT_EQ(dst.GetValAsFloat("err", 1), 0.25f);
  // Row 0 came from source row 2, so its first cell is 10 * 2 = 20; the next line reads 10 * 3 + 1
  // = 31 from source row 3.
  EXPECT_FLOAT_EQ(dst.GetValAsFloatM("act", 0, 0), 20.0f);
  EXPECT_FLOAT_EQ(dst.GetValAsFloatM("act", 1, 1), 31.0f);

  // no test on: every row; a test matching nothing: the columns and no row
  DataSelectSpec all;
  ASSERT_TRUE(taDataProc::SelectRows(&dst, &src, &all));
  // dst still held the two rows of the selection before, so a run that appended to them would give
  // six.
  EXPECT_EQ(Trials(dst), (std::vector<int>{0, 1, 2, 3}));
  DataSelectSpec none;
  // The highest trial is 3, so no row passes.
  AddTest(none, "trial", Relation::GREATERTHAN, Variant(99));
  ASSERT_TRUE(taDataProc::SelectRows(&dst, &src, &none));
  EXPECT_EQ(dst.rows, 0);
  EXPECT_EQ(dst.cols(), 4);
}

TEST(TaDataProc, SelectRowsRefusesBadSpecs) {
  DataTable src;
  MakeSrc(src);
  DataSelectSpec missing;
  AddTest(missing, "nope", Relation::EQUAL, Variant(1));
  DataSelectSpec mat;
  AddTest(mat, "act", Relation::EQUAL, Variant(1));
  // A spec without tests selects all rows, so the refusals that use it are due to the tables
  // passed in.
  DataSelectSpec ok;
  // self takes precedence over use_dst; with both false the destination passed is null.
  struct Case { const char* what; bool use_dst; bool self; DataSelectSpec* sp; const char* piece; };
  const Case cases[] = {
      {"missing column", true, false, &missing, "not found in data table:"},
      {"matrix column", true, false, &mat, "is a matrix column"},
      {"null spec", true, false, nullptr, "select spec is NULL"},
      {"null dst", false, false, &ok, "dst data table is NULL"},
      {"dst is src", true, true, &ok, "dst cannot be the same as src"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataTable dst;
    // One column and one row serve as a marker: clearing dst before the spec is checked would lose
    // them.
    dst.NewCol(taBase::VT_INT, "keep");
    dst.AddBlankRow();
    taMsgCapture cap;
    DataTable* d = c.self ? &src : (c.use_dst ? &dst : nullptr);
    EXPECT_FALSE(taDataProc::SelectRows(d, &src, c.sp));
    // Exactly one report per refusal: the call stops at the problem and does not add follow-up
    // errors.
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains(c.piece)) << cap.Last().chars();
    // dst untouched on a refusal
    EXPECT_EQ(dst.cols(), 1);
    EXPECT_EQ(dst.rows, 1);
    // Matters most when dst is src, where clearing the destination would destroy the source rows.
    EXPECT_EQ(src.rows, 4);
  }
  taMsgCapture cap;
  // With both tables null there is still a single report, not one for each.
  EXPECT_FALSE(taDataProc::SelectRows(nullptr, nullptr, &ok));
  EXPECT_EQ(cap.errors(), 1);
}

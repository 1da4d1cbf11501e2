// Layer unit names (the 2-d, repeated and 4-d name matrices in both directions, names from a
// table column, lookup), and the layer's weight table and weights-file forms.

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "DataCol.h"
#include "DataTable.h"
#include "net_fixture.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "test_weights_fixture.h"

namespace {

// Collects the unit names in leaf order, so a whole layer can be compared with one expected list.
// In a grouped layer the first group's units come first, which is why a shared set of two names
// reads back as a, b, a, b.
std::vector<std::string> LeafNames(Layer* lay) {
  std::vector<std::string> v;
  FOREACH_LEAF(Unit, u, lay->units) v.push_back(u->GetName().str());
  return v;
}

// a table with one string-matrix column "nm" whose last row holds cells
struct NameTable {
  // The constructor takes a reference on the table and the destructor drops it; col is a column of
  // that table, so neither pointer may be used after the NameTable goes out of scope.
  DataTable* dt;
  DataCol* col;
  NameTable(const MatrixGeom& g, const std::vector<const char*>& cells) {
    dt = new DataTable;
    taBase::Ref(dt);
    col = dt->NewColMatrixN(taBase::VT_STRING, "nm", g);
    dt->AddBlankRow();   // an earlier row that must not be read
    // Row -1 means the last row, which at this moment is the earlier one. If the code under test
    // read this row, the first unit would be named "stale" and the name lists would not match.
    col->SetValAsStringM("stale", -1, 0);
    dt->AddBlankRow();
    // Row -1 now addresses the row just added, and i is the flat cell index with x fastest, so the
    // cells line up with the leaf order of the units.
    for (int i = 0; i < (int)cells.size(); ++i) col->SetValAsStringM(cells[i], -1, i);
  }
  ~NameTable() { taBase::unRefDone(dt); }
};

}  // namespace

// Each case runs a round trip: names typed into the matrix go to the units, then the renamed units
// are read back into the same cells.
TEST(LayerInputNames, SetUnitNamesFollowsTheLayerShape) {
  struct Case {
    const char* what;
    int x, y, gx, gy;
    bool names_4d;
    int dims;                             // of unit_names after the call
    std::vector<const char*> cells;       // flat, x fastest
    std::vector<std::string> units;       // leaf order
  };
  const Case cases[] = {
      {"flat 2x2", 2, 2, 0, 0, false, 2, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
      {"flat, short last row", 2, 2, 0, 0, false, 2, {"a", "b", "c", ""}, {"a", "b", "c", ""}},
      {"groups share one set", 2, 1, 2, 1, false, 2, {"a", "b"}, {"a", "b", "a", "b"}},
      {"4-d: one name per unit", 2, 1, 2, 1, true, 4, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetFixture f;
    Layer* lay = f.AddLayer("l", c.x, c.y, c.gx, c.gy);
    lay->gp_unit_names_4d = c.names_4d;
    f.net->Build();
    // The matrix is shaped by hand to match the case. For 2x1 units in 2x1 groups, the 4-d form
    // has 2*1*2*1 = 4 cells, one per unit, while the 2-d form has only 2, which both groups share.
    if (c.dims == 4) lay->unit_names.SetGeom(4, c.x, c.y, c.gx, c.gy);
    else lay->unit_names.SetGeom(2, c.x, c.y);
    for (int i = 0; i < (int)c.cells.size(); ++i) lay->unit_names.SetFmStr_Flat(c.cells[i], i);
    EXPECT_TRUE(lay->SetUnitNames());
    EXPECT_EQ(lay->unit_names.dims(), c.dims);
    EXPECT_EQ(LeafNames(lay), c.units);

    // and back: renamed units fill the cells
    int k = 0;
    // The counter runs on across groups, so four units become u0 to u3 and each name tells which
    // leaf it came from.
    FOREACH_LEAF(Unit, u, lay->units) u->SetName(taString("u") + taString(k++));
    EXPECT_TRUE(lay->GetUnitNames(false));
    // Cell (1,0,1,0) is the second unit of the second group, leaf 3. In the shared 2-d form both
    // groups write the same two cells in turn, so u2 replaces u0 in the first one.
    if (c.dims == 4) EXPECT_EQ(lay->unit_names.SafeEl(1, 0, 1, 0).str(), "u3");
    else if (c.gx > 0) EXPECT_EQ(lay->unit_names.SafeEl(0, 0).str(), "u2");   // the last group's
    else EXPECT_EQ(lay->unit_names.SafeEl(1, 1).str(), "u3");
  }
}

TEST(LayerInputNames, EmptyNamesAreKeptUnlessForcedAndBuildAppliesThem) {
  NetFixture f;
  Layer* lay = f.AddLayer("l", 3);
  f.net->Build();
  lay->units.Leaf(0)->SetName("keep");
  // With an empty matrix and no force, both directions return false and change nothing: the matrix
  // keeps zero dimensions and the unit keeps its name.
  EXPECT_FALSE(lay->SetUnitNames(false));
  EXPECT_FALSE(lay->GetUnitNames(false));
  EXPECT_EQ(lay->unit_names.dims(), 0);
  EXPECT_EQ(lay->units.Leaf(0)->GetName().str(), "keep");

  // Forcing creates the 2-d matrix and fills it from the current unit names.
  EXPECT_TRUE(lay->GetUnitNames(true));
  EXPECT_EQ(lay->unit_names.dims(), 2);
  EXPECT_EQ(lay->unit_names.SafeEl(0, 0).str(), "keep");

  // Only the matrix is changed here; the next Build has to carry the name over to the third unit.
  lay->unit_names.Set("x", 2, 0);
  f.net->Build();
  EXPECT_EQ(lay->units.Leaf(2)->GetName().str(), "x");
}

TEST(LayerInputNames, NamesFromADataColumn) {
  struct Case {
    const char* what;
    int gx;                               // groups of the 2x1-unit layer (0 = none)
    bool names_4d;
    std::vector<int> cell;                // cell dims
    std::vector<const char*> cells;
    // A limit of -1 leaves names whole. With 4, the dots count towards the length: "alpha" becomes
    // "a...", while "beta" just fits and stays as it is.
    int max_chars;
    int dims;                             // of unit_names
    std::vector<std::string> units;
  };
  const Case cases[] = {
      {"2-d cell on a flat layer", 0, false, {2, 1}, {"alpha", "beta"}, -1, 2, {"alpha", "beta"}},
      {"elided names", 0, false, {2, 1}, {"alpha", "beta"}, 4, 2, {"a...", "beta"}},
      {"4-d, first group only: one set for all", 2, false, {2, 1, 2, 1}, {"a", "b", "", ""}, -1, 2,
       {"a", "b", "a", "b"}},
      {"4-d, every group named", 2, true, {2, 1, 2, 1}, {"a", "b", "c", ""}, -1, 4, {"a", "b", "c", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetFixture f;
    Layer* lay = f.AddLayer("l", 2, 1, c.gx, 1);
    lay->gp_unit_names_4d = c.names_4d;
    f.net->Build();
    MatrixGeom g;
    if (c.cell.size() == 2) g.SetGeom(2, c.cell[0], c.cell[1]);
    else g.SetGeom(4, c.cell[0], c.cell[1], c.cell[2], c.cell[3]);
    NameTable t(g, c.cells);
    // A 4-d cell does not by itself give a 4-d matrix: with the flag off and the second group's
    // cells empty, the result is 2-d and the first group's names are repeated in every group.
    EXPECT_TRUE(lay->SetUnitNamesFromDataCol(t.col, c.max_chars));
    EXPECT_EQ(lay->unit_names.dims(), c.dims);
    EXPECT_EQ(LeafNames(lay), c.units);
  }
  NetFixture f;
  Layer* lay = f.AddLayer("l", 2);
  taMsgCapture cap;
  // A null column is refused with a message and a false return, and the capture above must already
  // exist to receive that message.
  EXPECT_FALSE(lay->SetUnitNamesFromDataCol(nullptr));
  EXPECT_NE(cap.Last().index("null unit_names_col"), -1) << cap.Last().str();
}

TEST(LayerInputNames, FindUnitNamed) {
  NetFixture f;
  Layer* lay = f.AddLayer("l", 2, 1, 2, 1);
  lay->gp_unit_names_4d = true;
  f.net->Build();
  {
    // The inner scope ends this capture before the next one starts, so the error count further
    // down begins at zero.
    taMsgCapture cap;
    EXPECT_EQ(lay->FindUnitNamedIdx("x", false), -1);   // no names kept
    EXPECT_EQ(cap.errors(), 0);
  }
  lay->unit_names.SetGeom(4, 2, 1, 2, 1);
  for (int i = 0; i < 4; ++i) lay->unit_names.SetFmStr_Flat(taString("n") + taString(i), i);
  // The index is flat over the 4-d matrix: n2 is the first unit of the second group, index 2, and
  // the same number picks the unit from the leaves.
  EXPECT_EQ(lay->FindUnitNamedIdx("n2"), 2);
  EXPECT_EQ(lay->FindUnitNamed("n3"), lay->units.Leaf(3));
  taMsgCapture cap;
  EXPECT_EQ(lay->FindUnitNamed("zz"), nullptr);
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_NE(cap.Last().index("name: zz not found in unit_names"), -1) << cap.Last().str();
  // Passing false makes a failed lookup quiet, so the count stays at the one error from the call
  // before.
  EXPECT_EQ(lay->FindUnitNamed("zz", false), nullptr);
  EXPECT_EQ(cap.errors(), 1);
}

TEST(LayerInputWeights, WeightsToTableAndTheWeightsFileForms) {
  WtsNet w;
  DataTable* dt = new DataTable;
  taBase::Ref(dt);
  taMsgCapture cap;
  // A null sending layer returns nullptr without an error; the count is checked only after the
  // valid call that follows.
  EXPECT_EQ(w.hid->WeightsToTable(dt, nullptr), nullptr);
  EXPECT_EQ(w.hid->WeightsToTable(dt, w.in), dt);
  EXPECT_EQ(cap.errors(), 0);
  // The table gets one row per receiving unit, and the column takes the name of the sending layer.
  EXPECT_EQ(dt->rows, w.hid->units.leaves);
  EXPECT_NE(dt->FindColName("in"), nullptr);
  // A layer with no projection into hid is reported, yet the table is still returned, so the
  // return value alone does not show that weights were written.
  EXPECT_EQ(w.hid->WeightsToTable(dt, w.out), dt);
  EXPECT_NE(cap.Last().index("No sending projection from: out"), -1) << cap.Last().str();
  taBase::unRefDone(dt);

  w.Fill(1.0f);
  const std::vector<float> before = w.All();
  std::ostringstream os;
  ASSERT_TRUE(w.hid->SaveWeights_strm(os));
  // Overwriting everything after the save means that a value from before can only reappear by
  // being loaded.
  w.Fill(5.0f);
  std::istringstream is(os.str());
  EXPECT_EQ(w.hid->LoadWeights_strm(is), taMisc::TAG_END);
  // hid's own weights and biases are back; out's are not touched by hid's block
  const std::vector<float> after = w.All();
  // Filling again gives the values that units outside hid should still have after the load.
  w.Fill(5.0f);
  const std::vector<float> changed = w.All();
  ASSERT_EQ(after.size(), before.size());
  // flat order: "in" has 4 biases, then each "hid" unit its bias and 4 weights
  const int hid_beg = 4, hid_end = hid_beg + 5 * w.hid->units.leaves;
  for (int i = 0; i < (int)after.size(); ++i) {
    // The block starts after the 4 biases of "in" and takes 1 + 4 = 5 values per hid unit; inside
    // it the saved values are expected, outside it the refilled ones.
    const bool in_hid = i >= hid_beg && i < hid_end;
    EXPECT_EQ(after[i], in_hid ? before[i] : changed[i]) << i;
  }
  // The first stream has been read already, so skipping needs a new one over the same text.
  std::istringstream skip(os.str());
  EXPECT_EQ(Layer::SkipWeights_strm(skip), taMisc::TAG_END);
  // The single error is the missing projection from above, so saving, loading and skipping added
  // none.
  EXPECT_EQ(cap.errors(), 1);
}

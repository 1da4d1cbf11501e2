// V1 stage outputs in the region's table: which columns exist with which shapes and cells,
// under the GUI and headless, split columns, the motion history and the complex split.
#include <gtest/gtest.h>

#include "DataCol.h"
#include "DataTable.h"
#include "V1RegionSpec.h"
#include "taMisc.h"

#include <cmath>
#include <memory>

namespace {
// A sine grating between 0 and 1 whose phase moves by 0.7 per pixel in x and 0.2 in y, so the
// filters get structure in both directions.
float_Matrix Lines(int w, int h) {
  float_Matrix m;
  m.SetGeom(2, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.FastEl2d(x, y) = 0.5f + 0.5f * std::sin(0.7f * x + 0.2f * y);
  return m;
}
// Returns the cell geometry in dimension order, or an empty vector for a missing column, so a
// shape comparison fails instead of dereferencing null.
std::vector<int> Shape(DataTable& dt, const char* col) {
  DataCol* c = dt.FindColName(col);
  if (!c) return {};
  std::vector<int> s;
  for (int i = 0; i < c->cell_geom.dims(); ++i) s.push_back(c->cell_geom.dim(i));
  return s;
}
// Sets the global GUI flag for one scope. The member initialiser reads the old value before the
// constructor body overwrites it, and the destructor restores it even when an ASSERT leaves the
// test early.
struct GuiMode {
  bool old = taMisc::gui_active;
  explicit GuiMode(bool on) { taMisc::gui_active = on; }
  ~GuiMode() { taMisc::gui_active = old; }
};
}  // namespace

TEST(V1Tables, DefaultColumnsWithAndWithoutTheGui) {
  for (bool gui : {true, false}) {
    SCOPED_TRACE(gui ? "gui" : "headless");
    // Declared before the table and the spec, so it is destroyed last and the flag holds for their
    // whole lifetime.
    GuiMode g(gui);
    DataTable dt;
    V1RegionSpec sp;
    sp.name = "V1";
    sp.data_table = &dt;
    sp.save_mode = VisRegionSpecBase::FIRST_ROW;
    sp.UpdateAfterEdit();
    float_Matrix img = Lines(144, 144);
    ASSERT_TRUE(sp.FilterImage(&img));
    EXPECT_EQ(dt.rows, 1);
    if (gui) {
      EXPECT_EQ(Shape(dt, "V1_v1s_r"), (std::vector<int>{4, 2, 144, 144}));
      EXPECT_EQ(Shape(dt, "V1_v1pi_r"), (std::vector<int>{4, 1, 144, 144}));
    } else {
      // Only the simple-cell columns depend on the GUI; the complex column below is expected in
      // both modes, at half the image size (144 / 2 = 72).
      EXPECT_EQ(dt.FindColName("V1_v1s_r"), nullptr);
      EXPECT_EQ(dt.FindColName("V1_v1pi_r"), nullptr);
    }
    EXPECT_EQ(Shape(dt, "V1_v1c_r"), (std::vector<int>{4, 5, 72, 72}));
    EXPECT_EQ(dt.FindColName("V1_v1s_sg_r"), nullptr);   // sg_save is NO_SAVE
    DataCol* c = dt.FindColName("V1_v1c_r");
    ASSERT_NE(c, nullptr);
    auto cell = c->GetValAsMatrix(0);
    // A cell of 4 x 5 x 72 x 72 has 103680 values, so steps of 311 compare 334 of them. 311 shares
    // no factor with these dimensions, so the samples do not stay on one feature or one pixel
    // column.
    for (int i = 0; i < sp.v1c_out_r.size; i += 311) ASSERT_EQ(cell->SafeElAsDouble_Flat(i), sp.v1c_out_r.el[i]) << i;
  }
}

// Three independent blocks, each with its own table and spec, so columns made by one setup cannot
// satisfy the checks of another.
TEST(V1Tables, SplitColumnsHistoryAndComplexRows) {
  GuiMode g(true);
  {
    DataTable dt;
    V1RegionSpec sp;
    sp.name = "V1";
    sp.data_table = &dt;
    sp.input_size.retina_size.SetXY(32, 32);
    sp.region.ocularity = VisRegionParams::BINOCULAR;
    sp.region.color = VisRegionParams::COLOR;
    sp.v1s_save = VisRegionSpecBase::SAVE_DATA | VisRegionSpecBase::SEP_MATRIX;
    sp.UpdateAfterEdit();
    sp.Init();
    const char* order[] = {"V1_v1s_bw_r", "V1_v1s_clr_r", "V1_v1s_bw_l", "V1_v1s_clr_l", "V1_v1pi_r", "V1_v1pi_l"};
    // Each index must exceed the one before it. Starting at -1 lets the first column sit at index
    // 0. The order is checked before an image is filtered, so the columns must exist after Init.
    int last = -1;
    for (const char* n : order) {
      const int idx = dt.FindColNameIdx(n);
      EXPECT_GT(idx, last) << n;
      last = idx;
    }
    EXPECT_EQ(Shape(dt, "V1_v1s_clr_r"), (std::vector<int>{4, 4, 32, 32}));
    float_Matrix rgb;
    rgb.SetGeom(3, 32, 32, 3);
    // 13 and 17 have no common factor, so 17 neighbouring cells get 17 different values from 0 to
    // 1, for example 0, 0.8125 and 0.5625 for the first three.
    for (int i = 0; i < rgb.size; ++i) rgb.el[i] = float((i * 13) % 17) / 16.0f;
    ASSERT_TRUE(sp.FilterImage(&rgb, &rgb));
    auto clr = dt.FindColName("V1_v1s_clr_l")->GetValAsMatrix(-1);
    auto* cm = dynamic_cast<float_Matrix*>(clr.ptr());
    ASSERT_NE(cm, nullptr);
    // The colour column starts after the two black-and-white rows of the joint output, so its row
    // 3 is output row 2 + 3 = 5.
    EXPECT_EQ(cm->FastEl4d(1, 3, 5, 6), sp.v1s_out_l.FastEl4d(1, 5, 5, 6));
  }
  {
    // the motion history: one column per frame held, up to motion_frames
    DataTable dt;
    V1RegionSpec sp;
    sp.name = "V1";
    sp.data_table = &dt;
    sp.input_size.retina_size.SetXY(32, 32);
    sp.motion_frames = 3;
    sp.v1s_save = VisRegionSpecBase::SAVE_DATA | VisRegionSpecBase::SAVE_DEBUG;
    sp.UpdateAfterEdit();
    sp.Init();
    float_Matrix img = Lines(32, 32);
    // Columns appear as frames arrive: step 1 has only _m0, step 2 adds _m1 and step 3 adds _m2.
    // Step 4 goes one past motion_frames to check that all three remain.
    for (int step = 1; step <= 4; ++step) {
      ASSERT_TRUE(sp.FilterImage(&img));
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(dt.FindColName(("V1_v1m_hist_r_m" + std::to_string(k)).c_str()) != nullptr, k < step)
            << "step " << step << " k " << k;
    }
  }
  {
    // complex split with add_v1s: length sum and end stop only
    DataTable dt;
    V1RegionSpec sp;
    sp.name = "V1";
    sp.data_table = &dt;
    sp.input_size.retina_size.SetXY(32, 32);
    sp.v1c_save = VisRegionSpecBase::SAVE_DATA | VisRegionSpecBase::SEP_MATRIX;
    sp.UpdateAfterEdit();
    float_Matrix img = Lines(32, 32);
    ASSERT_TRUE(sp.FilterImage(&img));
    // Splitting replaces the joint column rather than adding to it.
    EXPECT_EQ(dt.FindColName("V1_v1c_r"), nullptr);
    EXPECT_EQ(Shape(dt, "V1_v1ls_r"), (std::vector<int>{4, 1, 16, 16}));
    EXPECT_EQ(Shape(dt, "V1_v1es_r"), (std::vector<int>{4, 2, 16, 16}));
    auto es = dt.FindColName("V1_v1es_r")->GetValAsMatrix(-1);
    auto* em = dynamic_cast<float_Matrix*>(es.ptr());
    ASSERT_NE(em, nullptr);
    // Length sum takes row 0 of the joint output, so end-stop row 1 is found at output row 1 + 1 =
    // 2.
    EXPECT_EQ(em->FastEl4d(2, 1, 3, 4), sp.v1c_out_r.FastEl4d(2, 2, 3, 4));
  }
}

TEST(V1Tables, KernelStencilAndSpacingDisplays) {
  V1RegionSpec sp;
  sp.name = "V1";
  sp.UpdateAfterEdit();
  DataTable st;
  sp.GridV1Stencils(&st);
  // defaults: size 8, spat_rf 6 x 6, one frame: cells of 18 x 18; 4 square-group rows, the
  // integration field, 4 length-sum and 8 end-stop rows
  EXPECT_EQ(Shape(st, "Stencil"), (std::vector<int>{18, 18}));
  // The rows run 0-3 square groups, 4 integration field, 5-8 length sum and 9-16 end stop. Row 6
  // is therefore the second length-sum angle, 45, and row 16 the last end-stop entry.
  ASSERT_EQ(st.rows, 17);
  EXPECT_EQ(st.GetValAsString("Name", 0), "V1C SubGp Ctrs: 0");
  EXPECT_EQ(st.GetValAsString("Name", 4), "Spat Integ RF");
  EXPECT_EQ(st.GetValAsString("Name", 6), "V1C Len Sum Ang: 45");
  EXPECT_EQ(st.GetValAsString("Name", 16), "V1C End Stop Ang: 135 Dir: 1");
  auto ls = st.FindColName("Stencil")->GetValAsMatrix(5);   // length sum at 0 degrees: a row of 3
  auto* lm = dynamic_cast<float_Matrix*>(ls.ptr());
  ASSERT_NE(lm, nullptr);
  EXPECT_EQ(lm->FastEl2d(4, 5), 1.0f);
  EXPECT_EQ(lm->FastEl2d(5, 5), 1.0f);
  EXPECT_EQ(lm->FastEl2d(6, 5), 1.0f);
  EXPECT_EQ(lm->FastEl2d(5, 6), 0.0f);

  // Each filter choice fills a fresh table with one row per angle, 45 degrees apart, and cells of
  // the filter size, 8 x 8.
  for (int which : {0, 1, 5}) {
    SCOPED_TRACE(which);
    DataTable g;
    sp.GridGaborFilters(&g, which);
    ASSERT_EQ(g.rows, 4);
    EXPECT_EQ(g.GetValAsString("Name", 1), "Angle: 45");
    EXPECT_EQ(Shape(g, "Filter"), (std::vector<int>{8, 8}));
  }
  DataTable ps;
  sp.PlotSpacing(&ps);
  // The plot defines its column and display settings without adding a row; Shape still works
  // because it reads the column's geometry, not a cell.
  EXPECT_EQ(ps.rows, 0);
  EXPECT_EQ(Shape(ps, "Spacing"), (std::vector<int>{144, 144}));
  EXPECT_DOUBLE_EQ(ps.GetUserData("WIDTH").toDouble(), 1.5);
}

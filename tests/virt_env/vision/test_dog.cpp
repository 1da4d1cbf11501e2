// Difference-of-Gaussians filters and the DoG region spec: kernels and their lobes, the
// tables of the kernel displays, the region's geometry, responses to uniform and point
// images, colour channels, table columns, and the same bits for any thread count.
#include <gtest/gtest.h>

#include "DataCol.h"
#include "DataTable.h"
#include "DoGFilter.h"
#include "ColorSpace.h"
#include "DoGRegionSpec.h"
#include "taMsgSink.h"

#include <cmath>
#include <memory>
#include <set>

namespace {
float LobeSum(const float_Matrix& m, bool positive) {
  float s = 0.0f;
  for (int i = 0; i < m.size; ++i)
    if (positive ? m.el[i] > 0.0f : m.el[i] < 0.0f) s += m.el[i];
  return s;
}
float_Matrix Grey(int w, int h, float v) {
  float_Matrix m;
  m.SetGeom(2, w, h);
  m.InitVals(v);
  return m;
}
std::unique_ptr<DoGRegionSpec> Region(int size, VisRegionParams::EdgeMode em = VisRegionParams::WRAP) {
  auto sp = std::make_unique<DoGRegionSpec>();
  sp->name = "DoG";
  sp->input_size.retina_size.SetXY(size, size);
  sp->input_size.UpdateAfterEdit();
  sp->region.edge_mode = em;
  sp->UpdateAfterEdit();
  return sp;
}
}  // namespace

TEST(DoGFilter, KernelsHaveTheirLobesAndNetSums) {
  DoGFilter f;
  f.UpdateAfterEdit();   // defaults: equal sigmas, so on == off and the net kernel is zero
  EXPECT_EQ(f.size, 17);
  for (int i = 0; i < f.net_filter.size; ++i) ASSERT_EQ(f.net_filter.el[i], 0.0f);
  EXPECT_EQ(f.FilterPoint(2, -3, 5.0f), 0.0f);

  f.half_size = 3;
  f.on_sigma = 1.0f;
  f.off_sigma = 2.0f;
  f.UpdateAfterEdit();
  ASSERT_EQ(f.net_filter.dim(0), 7);
  for (auto [x, y] : {std::pair{0, 0}, {6, 0}, {0, 6}, {6, 6}}) EXPECT_EQ(f.net_filter.FastEl2d(x, y), 0.0f);
  EXPECT_NEAR(LobeSum(f.net_filter, true), 1.0f, 1e-5);
  EXPECT_NEAR(LobeSum(f.net_filter, false), -1.0f, 1e-5);
  EXPECT_GT(f.net_filter.FastEl2d(3, 3), 0.0f);   // narrow centre wins in the middle
  EXPECT_FLOAT_EQ(f.InvertFilterPoint(1, -2, 3.0f), 0.5f * f.FilterPoint(1, -2, 3.0f));
  EXPECT_FLOAT_EQ(f.FilterPoint(0, 0, 2.0f), 2.0f * f.net_filter.FastEl2d(3, 3));

  // a point outside the kernel is reported, not read
  taMsgCapture cap;
  EXPECT_EQ(f.FilterPoint(4, 0, 1.0f), 0.0f);
  EXPECT_EQ(f.InvertFilterPoint(0, -9, 1.0f), 0.0f);
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_TRUE(cap.Contains("outside the filter"));
  // half_size set from a program: the kernels follow it when rendered, size too
  f.half_size = 5;
  f.UpdateFilter();
  EXPECT_EQ(f.size, 11);
  EXPECT_EQ(f.net_filter.dim(0), 11);
  EXPECT_NEAR(LobeSum(f.net_filter, true), 1.0f, 1e-5);

  f.half_size = 0;
  f.UpdateAfterEdit();
  ASSERT_EQ(f.net_filter.size, 1);
  EXPECT_EQ(f.on_filter.el[0], 1.0f);
  EXPECT_EQ(f.off_filter.el[0], 1.0f);
  EXPECT_EQ(f.net_filter.el[0], 0.0f);

  // a copy takes the parameters, not the kernels
  f.half_size = 3;
  f.UpdateAfterEdit();
  DoGFilter c(f);
  EXPECT_EQ(c.half_size, 3);
  EXPECT_EQ(c.on_sigma, 1.0f);
  EXPECT_EQ(c.net_filter.dim(0), 17);
  EXPECT_EQ(c.net_filter.el[0], 0.0f);
}

TEST(DoGFilter, DisplayTables) {
  DoGFilter f;
  f.half_size = 2;
  f.UpdateAfterEdit();   // equal sigmas: the graph shows the on kernel
  DataTable g;
  f.GraphFilter(&g);
  ASSERT_EQ(g.rows, 25);
  EXPECT_EQ(g.GetValAsFloat("X", 0), -2.0f);
  EXPECT_EQ(g.GetValAsFloat("Z", 0), -2.0f);
  EXPECT_EQ(g.GetValAsFloat("Y", 12), f.on_filter.FastEl2d(2, 2));
  EXPECT_TRUE(g.FindColName("Y")->HasUserData("PLOT_1"));

  DataTable t;
  f.GridFilter(&t);
  f.GridFilter(&t, false);
  EXPECT_EQ(t.rows, 6);
  f.GridFilter(&t, true);
  ASSERT_EQ(t.rows, 3);
  EXPECT_EQ(t.GetValAsString("Name", 2), "Net");
  EXPECT_EQ(t.GetUserData("N_ROWS").toInt(), 3);
  // no table and no project: reported, nothing made
  taMsgCapture cap;
  f.GridFilter(nullptr);
  f.GraphFilter(nullptr);
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_TRUE(cap.Contains("pass a data table"));
}

TEST(DoGRegion, Geometry) {
  struct Case { int size; VisRegionParams::EdgeMode em; bool two, three; VisRegionParams::Color color; bool color_only;
                int img, colors, feat_x; };
  const Case cases[] = {
      {144, VisRegionParams::WRAP, true, true, VisRegionParams::MONOCHROME, true, 18, 1, 3},
      {144, VisRegionParams::CLIP, false, false, VisRegionParams::MONOCHROME, true, 18, 1, 1},
      {150, VisRegionParams::CLIP, false, false, VisRegionParams::MONOCHROME, true, 19, 1, 1},
      {150, VisRegionParams::WRAP, false, true, VisRegionParams::MONOCHROME, true, 18, 1, 2},
      {144, VisRegionParams::WRAP, false, false, VisRegionParams::COLOR, true, 18, 2, 2},
      {144, VisRegionParams::WRAP, true, false, VisRegionParams::COLOR, false, 18, 3, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    auto sp = Region(c.size, c.em);
    sp->dog_specs_2.on = c.two;
    sp->dog_specs_3.on = c.three;
    sp->region.color = c.color;
    sp->dog_color_only = c.color_only;
    sp->UpdateAfterEdit();
    EXPECT_EQ(sp->dog_img_geom.x, c.img);
    EXPECT_EQ(sp->dog_img_geom.y, c.img);
    EXPECT_EQ(sp->n_colors, c.colors);
    EXPECT_EQ(sp->dog_feat_geom.x, c.feat_x);
    EXPECT_EQ(sp->dog_feat_geom.n, 2 * c.feat_x);
  }
  auto sp = Region(144);
  EXPECT_TRUE(sp->dog_specs.on && sp->dog_specs_2.on && sp->dog_specs_3.on);
  EXPECT_EQ(sp->GetDoGFiltName(0), "on");
  EXPECT_EQ(sp->GetDoGFiltName(1), "off");
  sp->region.color = VisRegionParams::COLOR;
  EXPECT_EQ(sp->GetDoGFiltName(3), "y_b");
  EXPECT_EQ(sp->GetDoGFiltName(7), "");
  sp->dog_color_only = false;
  EXPECT_EQ(sp->GetDoGFiltName(3), "off");

  // a spacing below 1 would divide by zero: refused
  taMsgCapture cap;
  sp->dog_specs.spacing = 0;
  sp->UpdateAfterEdit();
  EXPECT_EQ(sp->dog_specs.spacing, 1);
  EXPECT_TRUE(cap.Contains("must be at least 1"));
  // turning a set off changes the features: the next step re-initialises
  auto r = Region(32);
  float_Matrix img = Grey(32, 32, 0.5f);
  ASSERT_TRUE(r->FilterImage(&img));
  EXPECT_FALSE(r->NeedsInit());
  r->dog_specs_2.on = false;
  r->UpdateAfterEdit();
  EXPECT_TRUE(r->NeedsInit());
  ASSERT_TRUE(r->FilterImage(&img));
  EXPECT_EQ(r->dog_out_r.dim(0), 2);
  EXPECT_EQ(r->dog_raw_r.size, 1);   // no k-WTA: the output holds the filter directly
}

TEST(DoGRegion, ResponsesToUniformAndPointImages) {
  for (auto em : {VisRegionParams::WRAP, VisRegionParams::CLIP}) {
    SCOPED_TRACE(em == VisRegionParams::WRAP ? "wrap" : "clip");
    auto sp = Region(48, em);
    sp->dog_specs_2.on = sp->dog_specs_3.on = false;
    sp->UpdateAfterEdit();
    float_Matrix img = Grey(48, 48, 0.7f);
    ASSERT_TRUE(sp->FilterImage(&img));
    const float_Matrix& o = sp->dog_out_r;
    // positions whose kernel lies inside: lobes cancel
    EXPECT_NEAR(o.FastEl4d(0, 0, 2, 2) + o.FastEl4d(0, 1, 2, 2), 0.0f, 1e-5);
    const float corner = o.FastEl4d(0, 0, 0, 0) + o.FastEl4d(0, 1, 0, 0);
    if (em == VisRegionParams::WRAP) EXPECT_NEAR(corner, 0.0f, 1e-5);
    else EXPECT_GT(corner, 0.01f);   // the missing kernel part leaves a response
  }
  // a single bright point at a filter centre: the response is gain * net(0, 0), split
  auto sp = Region(48);
  sp->dog_specs_2.on = sp->dog_specs_3.on = false;
  sp->UpdateAfterEdit();
  float_Matrix img = Grey(48, 48, 0.0f);
  img.FastEl2d(24, 16) = 1.0f;
  ASSERT_TRUE(sp->FilterImage(&img));
  const float net = sp->dog_specs.net_filter.FastEl2d(8, 8);
  ASSERT_LT(net, 0.0f);   // the on Gaussian is the wider one here
  EXPECT_EQ(sp->dog_out_r.FastEl4d(0, 0, 3, 2), 0.0f);
  EXPECT_FLOAT_EQ(sp->dog_out_r.FastEl4d(0, 1, 3, 2), -sp->dog_specs.gain * net);
  // and off the centre, at another position, with the kernel element it falls on
  const float k = sp->dog_specs.net_filter.FastEl2d(8 + 24 - 16, 8 + 16 - 16);
  const float r = sp->dog_specs.gain * k;
  EXPECT_FLOAT_EQ(sp->dog_out_r.FastEl4d(0, r >= 0 ? 0 : 1, 2, 2), r >= 0 ? r : -r);
}

TEST(DoGRegion, ColourChannelsAndTableColumns) {
  auto sp = Region(32);
  sp->region.color = VisRegionParams::COLOR;
  sp->dog_color_only = false;
  sp->dog_save = VisRegionSpecBase::SAVE_DATA | VisRegionSpecBase::SEP_MATRIX;
  DataTable dt;
  sp->data_table = &dt;
  sp->UpdateAfterEdit();
  // a grey image on a colour region: colour responses are zero, monochrome is computed
  float_Matrix grey = Grey(32, 32, 0.0f);
  grey.FastEl2d(16, 16) = 1.0f;
  ASSERT_TRUE(sp->FilterImage(&grey));
  const float_Matrix& o = sp->dog_out_r;
  ASSERT_EQ(o.dim(0), 9);
  float mono = 0.0f, colour = 0.0f;
  for (int fx = 0; fx < 9; ++fx)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        for (int fy = 0; fy < 2; ++fy) (fx % 3 == 0 ? mono : colour) += o.FastEl4d(fx, fy, x, y);
  EXPECT_GT(mono, 0.0f);
  EXPECT_EQ(colour, 0.0f);
  // every feature of every set has a column of its own
  std::set<std::string> names;
  for (int c = 0; c < dt.cols(); ++c) {
    const std::string n = dt.data.SafeEl(c)->name.str();
    if (n.find("_dog_r") != std::string::npos) names.insert(n);
  }
  EXPECT_EQ(int(names.size()), 18);
  EXPECT_TRUE(names.count("DoG_on_dog_r") && names.count("DoG_y_b_3_dog_r") && names.count("DoG_off_2_dog_r"));
  DataCol* col = dt.FindColName("DoG_off_dog_r");
  ASSERT_NE(col, nullptr);
  EXPECT_EQ(col->GetValAsMatrix(-1)->SafeElAsDouble_Flat(2 + 4 * 2), o.FastEl4d(0, 1, 2, 2));

  // an RGB image: the opponent channels respond to a red spot
  float_Matrix rgb;
  rgb.SetGeom(3, 32, 32, 3);
  rgb.InitVals(0.0f);
  rgb.FastEl3d(16, 16, 0) = 1.0f;
  ASSERT_TRUE(sp->FilterImage(&rgb));
  float rg = 0.0f;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) rg += o.FastEl4d(1, 0, x, y) + o.FastEl4d(1, 1, x, y);
  EXPECT_GT(rg, 0.0f);

  // one four-dimensional column without SEP_MATRIX, holding the output
  auto one = Region(32);
  DataTable t2;
  one->data_table = &t2;
  one->UpdateAfterEdit();
  ASSERT_TRUE(one->FilterImage(&grey));
  DataCol* c4 = t2.FindColName("DoG_dog_r");
  ASSERT_NE(c4, nullptr);
  EXPECT_EQ(c4->GetValAsMatrix(-1)->SafeElAsDouble_Flat(7), one->dog_out_r.el[7]);
  // an image of the wrong size is refused
  float_Matrix small = Grey(16, 16, 0.0f);
  taMsgCapture cap;
  EXPECT_FALSE(one->DoGFilterImage(&small, &one->dog_out_r));
  EXPECT_TRUE(cap.Contains("retina size"));
}

// A uniform colour under WRAP: each Gaussian sums to 1 over the image, so red-green is
// gain (on_gain L - M) and blue-yellow gain (on_gain S - LM), from the opponent planes of that
// colour, split by sign; the monochrome net kernel cancels.
TEST(DoGRegion, UniformColourGivesTheGainedOpponentDifference) {
  auto sp = Region(32);
  sp->region.color = VisRegionParams::COLOR;
  sp->dog_color_only = false;
  sp->dog_specs_2.on = sp->dog_specs_3.on = false;
  sp->dog_specs.on_gain = 1.2f;
  sp->dog_specs.gain = 4.0f;
  sp->UpdateAfterEdit();
  const float r = 0.8f, g = 0.3f, b = 0.1f;
  float_Matrix rgb;
  rgb.SetGeom(3, 32, 32, 3);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      rgb.FastEl3d(x, y, 0) = r;
      rgb.FastEl3d(x, y, 1) = g;
      rgb.FastEl3d(x, y, 2) = b;
    }
  ASSERT_TRUE(sp->FilterImage(&rgb));
  float L, M, S, LM, LvM, SvLM, grey;
  ColorSpace::sRGBtoOpponents_lkup(L, M, S, LM, LvM, SvLM, grey, r, g, b);
  const float want_rg = 4.0f * (1.2f * L - M), want_by = 4.0f * (1.2f * S - LM);
  ASSERT_GT(std::fabs(want_rg), 0.05f);
  ASSERT_GT(std::fabs(want_by), 0.05f);
  const float_Matrix& o = sp->dog_out_r;
  for (int y = 0; y < o.dim(3); ++y)
    for (int x = 0; x < o.dim(2); ++x) {
      EXPECT_NEAR(o.FastEl4d(0, 0, x, y) + o.FastEl4d(0, 1, x, y), 0.0f, 1e-4);
      const struct { int fx; float want; } feats[] = {{1, want_rg}, {2, want_by}};
      for (const auto& f : feats) {
        EXPECT_NEAR(o.FastEl4d(f.fx, 0, x, y), f.want > 0 ? f.want : 0.0f, 1e-4) << f.fx;
        EXPECT_NEAR(o.FastEl4d(f.fx, 1, x, y), f.want < 0 ? -f.want : 0.0f, 1e-4) << f.fx;
      }
    }
}

TEST(DoGRegion, SameBitsForAnyThreadCount) {
  float_Matrix img;
  img.SetGeom(3, 40, 40, 3);
  for (int i = 0; i < img.size; ++i) img.el[i] = float((i * 7919) % 101) / 100.0f;
  std::vector<float> first;
  for (int n : {1, 2, 4, 8}) {
    SCOPED_TRACE(n);
    auto sp = Region(40, VisRegionParams::CLIP);
    sp->region.color = VisRegionParams::COLOR;
    sp->dog_kwta.on = true;
    sp->threads.n_threads = n;
    sp->UpdateAfterEdit();
    ASSERT_TRUE(sp->FilterImage(&img));
    std::vector<float> out(sp->dog_out_r.el, sp->dog_out_r.el + sp->dog_out_r.size);
    if (first.empty()) first = out;
    else ASSERT_EQ(out, first);
  }
}

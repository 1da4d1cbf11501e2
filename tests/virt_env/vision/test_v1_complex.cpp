// V1 pooling stages: square grouping's pooled positions under WRAP and CLIP, length-sum and
// end-stop cells on lines and line ends, simple rows appended, spatial integration's
// weighted maximum, the energy map, and the same bits for any thread count.
#include <gtest/gtest.h>

#include "V1RegionSpec.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {
std::unique_ptr<V1RegionSpec> Spec(int size, VisRegionParams::EdgeMode em) {
  auto sp = std::make_unique<V1RegionSpec>();
  sp->input_size.retina_size.SetXY(size, size);
  sp->input_size.UpdateAfterEdit();
  sp->region.edge_mode = em;
  sp->UpdateAfterEdit();
  sp->Init();
  sp->threads.InitAll();
  sp->wrap = em == VisRegionParams::WRAP;
  return sp;
}
float_Matrix M4(int a, int b, int c, int d, float v = 0.0f) {
  float_Matrix m;
  m.SetGeom(4, a, b, c, d);
  m.InitVals(v);
  return m;
}
float_Matrix Lines(int w, int h) {
  float_Matrix m;
  m.SetGeom(2, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.FastEl2d(x, y) = (y / 4) % 2 ? 1.0f : 0.0f;
  return m;
}
}  // namespace

TEST(V1Complex, SquareGroupingPoolsTheStencilPositions) {
  // 2 x 2 groups at spacing 2: WRAP (border 0) pools 2x-1 and 2x; CLIP (border 2) 2x+1, 2x+2
  struct Case { VisRegionParams::EdgeMode em; int marker; std::vector<int> gets; };
  for (const Case& c : {Case{VisRegionParams::WRAP, 31, {0}}, Case{VisRegionParams::WRAP, 6, {3}},
                        Case{VisRegionParams::CLIP, 5, {2}}, Case{VisRegionParams::CLIP, 6, {2}}}) {
    SCOPED_TRACE(c.marker);
    auto sp = Spec(32, c.em);
    ASSERT_EQ(sp->square_group.sg_rf, 2);
    const int Sx = sp->v1s_img_geom.x, Gx = sp->v1sg_img_geom.x;
    float_Matrix in = M4(sp->v1s_feat_geom.x, sp->v1s_feat_geom.y, Sx, sp->v1s_img_geom.y);
    in.FastEl4d(0, 0, c.marker, 4) = 0.7f;
    ASSERT_TRUE(sp->V1SquareGroup_V1S_SqGp(&in, &sp->v1s_sg_out_r));
    for (int x = 0; x < Gx; ++x) {
      const bool want = std::find(c.gets.begin(), c.gets.end(), x) != c.gets.end();
      // the row of groups that covers simple row 4 (WRAP: 4 -> group 2; CLIP: (4-1)/2 = 1)
      const int gy = c.em == VisRegionParams::WRAP ? 2 : 1;
      EXPECT_EQ(sp->v1s_sg_out_r.FastEl4d(0, 0, x, gy), want ? 0.7f : 0.0f) << "group " << x;
    }
  }
  // without v1s_color a colour region's grouped simple output keeps the grey on/off rows only
  auto sp = std::make_unique<V1RegionSpec>();
  sp->input_size.retina_size.SetXY(32, 32);
  sp->region.color = VisRegionParams::COLOR;
  sp->UpdateAfterEdit();
  sp->Init();
  EXPECT_EQ(sp->v1s_out_r.dim(1), 6);
  EXPECT_EQ(sp->v1s_sg_out_r.dim(1), 2);
}

TEST(V1Complex, LengthSumAndEndStopOnLinesAndLineEnds) {
  for (auto em : {VisRegionParams::WRAP, VisRegionParams::CLIP}) {
    SCOPED_TRACE(em == VisRegionParams::WRAP ? "wrap" : "clip");
    auto sp = Spec(32, em);
    const int A = 4, Cx = sp->v1c_img_geom.x, Cy = sp->v1c_img_geom.y;
    // a horizontal line of angle 0 at row 3, over the whole grid
    float_Matrix pi = M4(A, 1, Cx, Cy);
    for (int x = 0; x < Cx; ++x) pi.FastEl4d(0, 0, x, 3) = 0.9f;
    float_Matrix out = M4(A, sp->v1c_feat_geom.y, Cx, Cy);
    ASSERT_TRUE(sp->V1ComplexFilter_LenSum(&pi, &out));
    EXPECT_NEAR(out.FastEl4d(0, 0, 4, 3), 0.9f, 1e-6);
    EXPECT_NEAR(out.FastEl4d(0, 0, Cx - 1, 3), em == VisRegionParams::WRAP ? 0.9f : 0.6f, 1e-6);
    EXPECT_NEAR(out.FastEl4d(0, 0, 4, 4), 0.0f, 1e-6);
    EXPECT_NEAR(out.FastEl4d(2, 0, 4, 3), 0.0f, 1e-6);   // the orthogonal angle sees nothing
  }
  // end stop: d - e below es_thr (0.2) gives 0, at or above passes, negative gives 0
  struct Case { float d, e, want; };
  for (const Case& c : {Case{0.5f, 0.31f, 0.0f}, Case{0.5f, 0.25f, 0.25f}, Case{0.2f, 0.4f, 0.0f}, Case{0.6f, 0.4f, 0.2f}}) {
    SCOPED_TRACE(c.e);
    auto sp = Spec(32, VisRegionParams::CLIP);
    ASSERT_FLOAT_EQ(sp->v1c_specs.es_thr, 0.2f);
    const int A = 4, Cx = sp->v1c_img_geom.x, Cy = sp->v1c_img_geom.y;
    float_Matrix in = M4(A, 1, Cx, Cy, c.e);
    float_Matrix out = M4(A, sp->v1c_feat_geom.y, Cx, Cy, 7.0f);
    for (int y = 0; y < Cy; ++y)
      for (int x = 0; x < Cx; ++x)
        for (int i = 0; i < A; ++i) out.FastEl4d(i, 0, x, y) = c.d;
    ASSERT_TRUE(sp->V1ComplexFilter_EndStop(&in, &out));
    for (int t = 0; t < 2; ++t) EXPECT_FLOAT_EQ(out.FastEl4d(0, 1 + t, 5, 5), c.want) << t;
    // a cell whose length-sum point lies outside under CLIP keeps what it held
    int kept = 0;
    for (int t = 0; t < 2; ++t) kept += out.FastEl4d(0, 1 + t, 0, 5) == 7.0f || out.FastEl4d(0, 1 + t, Cx - 1, 5) == 7.0f;
    EXPECT_GE(kept, 1);
  }
  // a line end: the end-stop cell past the end answers, the one inside the line does not
  auto sp = Spec(32, VisRegionParams::CLIP);
  const int A = 4, Cx = sp->v1c_img_geom.x, Cy = sp->v1c_img_geom.y;
  float_Matrix pi = M4(A, 1, Cx, Cy);
  for (int x = 0; x <= 6; ++x) pi.FastEl4d(0, 0, x, 3) = 0.9f;   // the line ends at x = 6
  float_Matrix out = M4(A, sp->v1c_feat_geom.y, Cx, Cy);
  ASSERT_TRUE(sp->V1ComplexFilter_LenSum(&pi, &out));
  ASSERT_TRUE(sp->V1ComplexFilter_EndStop(&pi, &out));
  const float end = std::max(out.FastEl4d(0, 1, 7, 3), out.FastEl4d(0, 2, 7, 3));
  EXPECT_GT(end, 0.2f);
  EXPECT_EQ(out.FastEl4d(0, 1, 3, 3), 0.0f);
  EXPECT_EQ(out.FastEl4d(0, 2, 3, 3), 0.0f);
}

TEST(V1Complex, WholeStageAppendsSimpleRowsAndIntegrates) {
  auto sp = Spec(32, VisRegionParams::WRAP);
  sp->si_specs.on = true;
  sp->si_specs.v1s = true;
  sp->opt_filters = V1RegionSpec::ENERGY;
  sp->UpdateAfterEdit();
  float_Matrix img = Lines(32, 32);
  ASSERT_TRUE(sp->FilterImage(&img));
  // add_v1s with grouping on: rows 3 and 4 are the grouped simple rows 0 and 1
  const float_Matrix& c = sp->v1c_out_r;
  ASSERT_EQ(c.dim(1), 5);
  float any = 0.0f;
  for (int y = 0; y < c.dim(3); ++y)
    for (int x = 0; x < c.dim(2); ++x)
      for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(c.FastEl4d(k, 3, x, y), sp->v1s_sg_out_r.FastEl4d(k, 0, x, y));
        ASSERT_EQ(c.FastEl4d(k, 4, x, y), sp->v1s_sg_out_r.FastEl4d(k, 1, x, y));
        any += c.FastEl4d(k, 0, x, y);
      }
  EXPECT_GT(any, 0.0f);
  // complex k-WTA off: the raw matrix is not written
  for (int i = 0; i < sp->v1c_raw_r.size; ++i) ASSERT_EQ(sp->v1c_raw_r.el[i], 0.0f);
  // energy: the strongest polarity-invariant response per position
  for (int y = 0; y < 16; y += 5)
    for (int x = 0; x < 16; x += 3) {
      float mx = 0.0f;
      for (int i = 0; i < 4; ++i) mx = std::max(mx, sp->v1pi_out_r.FastEl4d(i, 0, x, y));
      EXPECT_EQ(sp->energy_out.FastEl2d(x, y), mx);
    }

  // spatial integration keeps the largest weighted input it pools: 1 x 1 copies the origin
  auto one = Spec(32, VisRegionParams::WRAP);
  one->si_specs.on = true;
  one->si_specs.spat_rf.SetXY(1, 1);
  one->UpdateAfterEdit();
  one->Init();
  one->threads.InitAll();
  one->wrap = true;
  const int Ix = one->v1c_img_geom.x, Iy = one->v1c_img_geom.y;
  float_Matrix in = M4(4, one->v1c_feat_geom.y, Ix, Iy);
  for (int i = 0; i < in.size; ++i) in.el[i] = float((i * 37) % 11) / 10.0f - 0.3f;
  float_Matrix out = M4(4, one->v1c_feat_geom.y, one->si_v1c_geom.x, one->si_v1c_geom.y);
  ASSERT_TRUE(one->SpatIntegFilter_V1C(&in, &out));
  for (int y = 0; y < out.dim(3); ++y)
    for (int x = 0; x < out.dim(2); ++x)
      ASSERT_EQ(out.FastEl4d(1, 2, x, y), std::max(0.0f, in.FastEl4d(1, 2, x, y)));
  // 6 x 6 with a single 1.0: never above 1 (weights are at most 1), 1.0 where the peak weight sits
  auto six = Spec(32, VisRegionParams::WRAP);
  six->si_specs.on = true;
  six->UpdateAfterEdit();
  six->Init();
  six->threads.InitAll();
  six->wrap = true;
  float_Matrix in6 = M4(4, six->v1c_feat_geom.y, six->v1c_img_geom.x, six->v1c_img_geom.y);
  in6.FastEl4d(0, 0, 6, 6) = 1.0f;
  float_Matrix out6 = M4(4, six->v1c_feat_geom.y, six->si_v1c_geom.x, six->si_v1c_geom.y);
  ASSERT_TRUE(six->SpatIntegFilter_V1C(&in6, &out6));
  float mx = 0.0f;
  for (int i = 0; i < out6.size; ++i) mx = std::max(mx, out6.el[i]);
  EXPECT_LE(mx, 1.0f);
  EXPECT_GT(mx, 0.5f);
}

TEST(V1Complex, EnergyUsesTheRightEyeOnly) {
  auto sp = std::make_unique<V1RegionSpec>();
  sp->input_size.retina_size.SetXY(32, 32);
  sp->region.ocularity = VisRegionParams::BINOCULAR;
  sp->opt_filters = V1RegionSpec::ENERGY;
  sp->UpdateAfterEdit();
  float_Matrix right = Lines(32, 32), left;
  left.SetGeom(2, 32, 32);
  left.InitVals(0.5f);
  ASSERT_TRUE(sp->FilterImage(&right, &left));
  float e = 0.0f;
  for (int i = 0; i < sp->energy_out.size; ++i) e = std::max(e, sp->energy_out.el[i]);
  EXPECT_GT(e, 0.0f);
  float_Matrix blank;
  blank.SetGeom(2, 32, 32);
  blank.InitVals(0.5f);
  ASSERT_TRUE(sp->FilterImage(&blank, &right));
  e = 0.0f;
  for (int i = 0; i < sp->energy_out.size; ++i) e = std::max(e, sp->energy_out.el[i]);
  EXPECT_EQ(e, 0.0f);
}

TEST(V1Complex, SameBitsForAnyThreadCount) {
  float_Matrix img;
  img.SetGeom(2, 40, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) img.FastEl2d(x, y) = 0.5f + 0.5f * std::sin(0.4f * x + 0.23f * y * y / 10.0f);
  std::vector<float> ref_c, ref_si;
  for (int n : {1, 2, 4, 8}) {
    SCOPED_TRACE(n);
    auto sp = std::make_unique<V1RegionSpec>();
    sp->input_size.retina_size.SetXY(40, 40);
    sp->region.edge_mode = VisRegionParams::CLIP;
    sp->si_specs.on = true;
    sp->v1c_kwta.on = true;
    sp->threads.n_threads = n;
    sp->UpdateAfterEdit();
    ASSERT_TRUE(sp->FilterImage(&img));
    std::vector<float> c(sp->v1c_out_r.el, sp->v1c_out_r.el + sp->v1c_out_r.size);
    std::vector<float> si(sp->si_v1c_out_r.el, sp->si_v1c_out_r.el + sp->si_v1c_out_r.size);
    if (n == 1) { ref_c = c; ref_si = si; continue; }
    EXPECT_TRUE(c == ref_c);
    EXPECT_TRUE(si == ref_si);
  }
}

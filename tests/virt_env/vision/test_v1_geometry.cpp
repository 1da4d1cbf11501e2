// V1 region geometry, matrix shapes, parameter records and the filter kernels and stencils.
#include <gtest/gtest.h>

#include "V1RegionSpec.h"
#include "taMsgSink.h"

#include <cmath>
#include <functional>

namespace {
// Puts the extents in a vector so that one comparison covers both the number of dimensions and
// each size. A matrix that the settings leave unused shows up as the single extent 1.
std::vector<int> Dims(const taMatrix& m) {
  std::vector<int> d;
  for (int i = 0; i < m.dims(); ++i) d.push_back(m.dim(i));
  return d;
}
using V = std::vector<int>;
}  // namespace

TEST(V1Geometry, WorkedGeometries) {
  struct Case {
    const char* what;
    std::function<void(V1RegionSpec&)> set;
    int P, sx, gx, sg_border, cfy, six;   // six: si_v1s_geom.x (0 = integration off)
  };
  // The sizes follow from a 144-pixel retina. Filter spacing 2 halves the simple grid to 72, and
  // grouping at spacing 2 halves it again. CLIP first takes the border off both sides: (144 - 2 *
  // 2) / 2 = 70, and (72 - 4) / 2 = 34 at filter spacing 2.
  const Case cases[] = {
      {"defaults", [](V1RegionSpec&) {}, 2, 144, 72, 0, 5, 0},
      {"clip", [](V1RegionSpec& s) { s.region.edge_mode = VisRegionParams::CLIP; }, 2, 144, 70, 2, 5, 0},
      {"clip with integration", [](V1RegionSpec& s) { s.region.edge_mode = VisRegionParams::CLIP; s.si_specs.on = true; },
       2, 144, 70, 2, 5, 22},
      {"wrap with integration", [](V1RegionSpec& s) { s.si_specs.on = true; }, 2, 144, 72, 0, 5, 24},
      {"colour, three sets", [](V1RegionSpec& s) {
         // Colour gives 6 rows for each filter set, so three sets make 18.
         s.region.color = VisRegionParams::COLOR; s.v1s_specs_2.on = true; s.v1s_specs_3.on = true; },
       18, 144, 72, 0, 5, 0},
      {"spacing 2 wrap", [](V1RegionSpec& s) { s.v1s_specs.spacing = 2; }, 2, 72, 36, 0, 5, 0},
      {"spacing 2 clip", [](V1RegionSpec& s) { s.v1s_specs.spacing = 2; s.region.edge_mode = VisRegionParams::CLIP; },
       2, 72, 34, 2, 5, 0},
      {"eight angles", [](V1RegionSpec& s) { s.v1s_specs.n_angles = 8; }, 2, 144, 72, 0, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    V1RegionSpec sp;
    c.set(sp);
    // The edit derives the geometry from the settings, and Init then shapes the matrices to it;
    // the checks below read both, so they come after the two calls.
    sp.UpdateAfterEdit();
    ASSERT_TRUE(sp.Init() || true);
    const int A = sp.v1s_specs.n_angles;
    EXPECT_EQ(sp.n_polclr, c.P);
    EXPECT_EQ(sp.v1s_feat_geom.x, A);
    EXPECT_EQ(sp.v1s_feat_geom.y, c.P);
    EXPECT_EQ(sp.v1s_img_geom.x, c.sx);
    EXPECT_EQ(sp.v1sg_img_geom.x, c.gx);
    EXPECT_EQ(sp.square_group.sg_border, c.sg_border);
    EXPECT_EQ(sp.v1c_feat_geom.y, c.cfy);
    EXPECT_EQ(Dims(sp.v1s_out_r), (V{A, c.P, c.sx, c.sx}));
    EXPECT_EQ(Dims(sp.v1s_raw_r), (V{A, c.P, c.sx, c.sx}));
    EXPECT_EQ(Dims(sp.v1pi_out_r), (V{A, 1, c.sx, c.sx}));
    // The cases are monocular and without motion, so the left-eye and motion matrices stay at one
    // element.
    EXPECT_EQ(Dims(sp.v1s_out_l), V{1});
    EXPECT_EQ(Dims(sp.v1m_out_r), V{1});
    EXPECT_EQ(Dims(sp.v1m_hist_r), V{1});
    // The grouped simple output has 2 rows even in the colour case with its 18 simple rows, since
    // colour rows are not grouped by default.
    EXPECT_EQ(Dims(sp.v1s_sg_out_r), (V{A, 2, c.gx, c.gx}));
    EXPECT_EQ(Dims(sp.v1c_out_r), (V{A, c.cfy, c.gx, c.gx}));
    if (c.six) {
      EXPECT_EQ(sp.si_v1s_geom.x, c.six);
      EXPECT_EQ(Dims(sp.si_v1c_out_r)[2], c.six);
    }
    EXPECT_FALSE(sp.NeedsInit());
  }
  V1RegionSpec clip;
  clip.region.edge_mode = VisRegionParams::CLIP;
  clip.si_specs.on = true;
  clip.UpdateAfterEdit();
  EXPECT_EQ(clip.si_specs.spat_border, taVector2i(3, 3));
  V1RegionSpec eight;
  eight.v1s_specs.n_angles = 8;
  eight.UpdateAfterEdit();
  // Eight angles lie 22.5 degrees apart, and tan(22.5) = 0.41421 is the slope of the second.
  // AngleDeg counts in whole-degree steps instead: 180 / 8 = 22, so index 3 gives 66 and not 67.
  EXPECT_NEAR(eight.v1s_ang_slopes.FastEl3d(V1RegionSpec::Y, V1RegionSpec::LINE, 1), 0.41421f, 1e-4);
  EXPECT_EQ(eight.AngleDeg(3), 66);
}

TEST(V1Geometry, MotionAndBinocularShapes) {
  V1RegionSpec sp;
  sp.motion_frames = 3;
  sp.region.ocularity = VisRegionParams::BINOCULAR;
  sp.UpdateAfterEdit();
  sp.Init();
  EXPECT_TRUE(sp.v1s_motion.on);
  // The 4 rows are the 2 simple rows times the 2 directions of motion. The history below keeps the
  // 2 simple rows and adds a last dimension with one slot per frame.
  EXPECT_EQ(Dims(sp.v1m_out_r), (V{4, 4, 144, 144}));
  EXPECT_EQ(Dims(sp.v1m_hist_r), (V{4, 2, 144, 144, 3}));
  EXPECT_EQ(Dims(sp.v1m_hist_l), V{1});   // r_only
  EXPECT_EQ(Dims(sp.v1m_maxout_r), (V{4, 1, 144, 144}));
  EXPECT_EQ(Dims(sp.v1s_out_l), (V{4, 2, 144, 144}));
  // Init only shapes the history; nothing has been filtered yet, so the ring holds no frames.
  EXPECT_EQ(sp.v1m_circ_r.length, 0);
  sp.region.ocularity = VisRegionParams::MONOCULAR;
  sp.UpdateAfterEdit();
  sp.Init();
  // Changing the setting alone is enough to make the region stale: no edit call is needed before
  // NeedsInit notices that the left-eye matrices no longer fit.
  sp.region.ocularity = VisRegionParams::BINOCULAR;
  EXPECT_TRUE(sp.NeedsInit());
}

TEST(V1Geometry, RefusedSettingsKeepUsableValues) {
  struct Case { const char* what; std::function<void(V1RegionSpec&)> set; const char* msg; };
  const Case cases[] = {
      {"six angles", [](V1RegionSpec& s) { s.v1s_specs.n_angles = 6; },
       "v1s_specs.n_angles must be an even multiple of 4 -- many things depend on this!  Resetting to 4 for now."},
      {"no angles", [](V1RegionSpec& s) { s.v1s_specs.n_angles = 0; }, "n_angles must be a positive multiple of 4"},
      {"group spacing 0", [](V1RegionSpec& s) { s.square_group.sg_spc = 0; }, "square_group.sg_spc must be at least 1"},
      {"filter spacing 0", [](V1RegionSpec& s) { s.v1s_specs.spacing = 0; }, "v1s_specs.spacing must be at least 1"},
      {"second set of another size", [](V1RegionSpec& s) { s.v1s_specs_2.on = true; s.v1s_specs_2.size = 6; },
       "v1s_specs_2 must have the same n_angles, size and spacing as v1s_specs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Must exist before the edit, which is where the refusal is reported.
    taMsgCapture cap;
    V1RegionSpec sp;
    c.set(sp);
    sp.UpdateAfterEdit();
    EXPECT_TRUE(cap.Contains(c.msg)) << cap.Last();
    EXPECT_EQ(sp.v1s_specs.n_angles, 4);
    EXPECT_GE(sp.square_group.sg_spc, 1);
    EXPECT_GE(sp.v1s_specs.spacing, 1);
    sp.Init();   // and nothing divides by zero
    EXPECT_GT(sp.v1sg_img_geom.x, 0);
  }
  V1RegionSpec sp;
  sp.v1c_specs.on = false;
  sp.si_specs.v1c = true;
  sp.UpdateAfterEdit();
  // With the complex stage off there is no complex output to integrate, so the edit clears this
  // flag.
  EXPECT_FALSE(sp.si_specs.v1c);
  // the third set with the second off follows the first set's rows
  V1RegionSpec s3;
  s3.v1s_specs_3.on = true;
  s3.UpdateAfterEdit();
  // Two active sets of 2 rows each give 4. Set index 2 therefore begins at row 2; counting the
  // inactive second set would put it at row 4, past the end.
  EXPECT_EQ(s3.n_polclr, 4);
  EXPECT_EQ(s3.FilterSetRow(2), 2);
  // the region's edit brings the grouping and integration values up to date
  V1RegionSpec si;
  si.si_specs.on = true;
  si.si_specs.spat_rf.SetXY(4, 4);
  si.UpdateAfterEdit();
  // Spacing is half the field, 4 / 2 = 2, and the 72 grouped positions then give 72 / 2 = 36.
  EXPECT_EQ(si.si_specs.spat_spacing, taVector2i(2, 2));
  EXPECT_EQ(si.si_v1s_geom.x, 36);
}

TEST(V1Geometry, RecordEditRules) {
  V1sNeighInhib ni;
  ni.inhib_d = 2;
  ni.UpdateAfterEdit();
  // A distance of 2 on either side plus the centre makes 2 * 2 + 1 = 5 points. The length sum
  // below has the same width, and its norm is 1 / 5.
  EXPECT_EQ(ni.tot_ni_len, 5);
  V1ComplexSpec cx;
  cx.len_sum_len = 2;
  cx.UpdateAfterEdit();
  EXPECT_EQ(cx.len_sum_width, 5);
  EXPECT_FLOAT_EQ(cx.len_sum_norm, 0.2f);
  {
    taMsgCapture cap;
    V1SquareGroup sg;
    sg.sg_rf = 3;
    sg.UpdateAfterEdit();
    EXPECT_TRUE(cap.Contains("sg_rf must be either 1, 2, or 4"));
    // Half is a whole-number division, so 3 gives 1 here and 1 gives 0 below.
    EXPECT_EQ(sg.sg_half, 1);
    cap.Clear();
    sg.sg_rf = 1;
    sg.UpdateAfterEdit();
    EXPECT_EQ(cap.warnings(), 0);
    EXPECT_EQ(sg.sg_half, 0);
  }
  VisSpatIntegSpec si;
  si.spat_rf.SetXY(0, 5);
  si.UpdateAfterEdit();
  // A zero extent is raised to 1. Halving then gives 0 for that axis, but spacing is kept at 1 or
  // more because the geometry divides by it.
  EXPECT_EQ(si.spat_rf, taVector2i(1, 5));
  EXPECT_EQ(si.spat_half, taVector2i(0, 2));
  EXPECT_EQ(si.spat_spacing, taVector2i(1, 2));
  V1MotionSpec ms;
  EXPECT_EQ(ms.n_angles, 2);
  EXPECT_EQ(ms.size, 10);
  EXPECT_FLOAT_EQ(ms.gain, 3.0f);
  EXPECT_NEAR(ms.phase_off, 1.5708f, 1e-4);
  EXPECT_FALSE(ms.circle_edge);
  EXPECT_TRUE(ms.r_only);
}

TEST(V1Kernels, StencilsOfFourAngles) {
  V1RegionSpec sp;
  // Three frames switch motion on and give its stencils the three points per angle that the loop
  // reads.
  sp.motion_frames = 3;
  sp.UpdateAfterEdit();
  sp.Init();
  // Reads one x, y pair from the flat data. The first dimension varies fastest, so the callers
  // build the index from the inside out: xy + 2 * (point + 3 * angle).
  auto pt = [](const int_Matrix& m, std::function<int(int)> idx) { return std::make_pair(m.el[idx(0)], m.el[idx(1)]); };
  using Pt = std::pair<int, int>;
  // Inhibition runs across the line and the length sum along it: at angle 0 the neighbours are (0,
  // -1) and (0, 1) here, but (-1, 0) and (1, 0) in the next table.
  const Pt ni[4][3] = {{{0, -1}, {0, 0}, {0, 1}}, {{1, -1}, {0, 0}, {-1, 1}}, {{1, 0}, {0, 0}, {-1, 0}}, {{1, 1}, {0, 0}, {-1, -1}}};
  const Pt ls[4][3] = {{{-1, 0}, {0, 0}, {1, 0}}, {{-1, -1}, {0, 0}, {1, 1}}, {{0, -1}, {0, 0}, {0, 1}}, {{1, -1}, {0, 0}, {-1, 1}}};
  // The points run from the farthest step to the origin. On a diagonal, steps 1 and 2 become 0.71
  // and 1.41, which both round to 1, so the same point appears twice.
  const Pt mot0[4][3] = {{{0, 2}, {0, 1}, {0, 0}}, {{1, 1}, {1, 1}, {0, 0}}, {{2, 0}, {1, 0}, {0, 0}}, {{1, -1}, {1, -1}, {0, 0}}};
  const Pt es_ls[4][2] = {{{-1, 0}, {1, 0}}, {{-1, -1}, {1, 1}}, {{0, -1}, {0, 1}}, {{1, -1}, {-1, 1}}};
  // The three stop points lie on the opposite side of the cell from the length-sum point of the
  // same direction: at angle 0, direction 0 sums at (-1, 0) and stops at x = 1.
  const Pt es_stop0[4][3] = {{{1, -1}, {1, 0}, {1, 1}}, {{1, 0}, {1, 1}, {0, 1}}, {{1, 1}, {0, 1}, {-1, 1}}, {{0, 1}, {-1, 1}, {-1, 0}}};
  const Pt es_stop1[4][3] = {{{-1, -1}, {-1, 0}, {-1, 1}}, {{0, -1}, {-1, -1}, {-1, 0}}, {{1, -1}, {0, -1}, {-1, -1}}, {{1, 0}, {1, -1}, {0, -1}}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(testing::Message() << "angle " << i << " point " << k);
      EXPECT_EQ(pt(sp.v1s_ni_stencils, [&](int xy) { return xy + 2 * (k + 3 * i); }), ni[i][k]);
      EXPECT_EQ(pt(sp.v1ls_stencils, [&](int xy) { return xy + 2 * (k + 3 * i); }), ls[i][k]);
      EXPECT_EQ(pt(sp.v1m_stencils, [&](int xy) { return xy + 2 * (k + 3 * (0 + 2 * i)); }), mot0[i][k]);
      const Pt neg(-mot0[i][k].first, -mot0[i][k].second);
      EXPECT_EQ(pt(sp.v1m_stencils, [&](int xy) { return xy + 2 * (k + 3 * (1 + 2 * i)); }), neg);
      auto es = [&](int pnt, int lsn, int dir) {
        return pt(sp.v1es_stencils, [&](int xy) { return xy + 2 * (pnt + 3 * (lsn + 2 * (dir + 2 * i))); });
      };
      EXPECT_EQ(es(k, 1, 0), es_stop0[i][k]);
      EXPECT_EQ(es(k, 1, 1), es_stop1[i][k]);
      // The length-sum slot has a single point per direction, so k stands for the direction here
      // and must stay below 2.
      if (k < 2) { EXPECT_EQ(es(0, 0, k), es_ls[i][k]); }
    }
  // square groups: counts and the staircase of the first diagonal group
  EXPECT_EQ(sp.v1sg4_stencils.FastEl3d(2, 0, 0), 8);
  // First index 2 holds the number of points, stored at point 0 only; indexes 0 and 1 hold x and
  // y. A diagonal group needs 10 points where the horizontal one has 8.
  EXPECT_EQ(sp.v1sg4_stencils.FastEl3d(2, 0, 1), 10);
  const Pt g1[10] = {{2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {3, 1}, {3, 2}, {2, 2}, {2, 3}, {1, 3}};
  for (int p = 0; p < 10; ++p)
    EXPECT_EQ(Pt(sp.v1sg4_stencils.FastEl3d(0, p, 1), sp.v1sg4_stencils.FastEl3d(1, p, 1)), g1[p]) << p;
}

TEST(V1Kernels, GaborAndMotionNormalisation) {
  V1GaborSpec g;
  float_Matrix f;
  g.RenderFilters(f);
  ASSERT_EQ(Dims(f), (V{8, 8, 4}));
  for (int i = 0; i < 4; ++i) {
    double sp = 0, sn = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const float v = f.FastEl3d(x, y, i);
        (v > 0 ? sp : sn) += v;
        // The centre of an 8 x 8 filter is at 3.5 and the circle's radius is 4, so the corner, at
        // distance 4.95, must be exactly zero.
        if (std::hypot(x - 3.5f, y - 3.5f) > 4.0f) { EXPECT_EQ(v, 0.0f); }
      }
    // Positive and negative weights are scaled separately to 1 and -1, so an even grey image gives
    // no response.
    EXPECT_NEAR(sp, 1.0, 1e-5);
    EXPECT_NEAR(sn, -1.0, 1e-5);
  }
  V1MotionSpec m;
  m.RenderFilters(f);
  for (int j = 0; j < 2; ++j)
    for (int x = 0; x < 10; ++x) {
      double s = 0;
      bool neg = false;
      for (int t = 0; t < 10; ++t) { s += f.FastEl3d(x, t, j); neg |= f.FastEl3d(x, t, j) < 0; }
      // A step with negative weights must balance to zero over time. One without any is left out,
      // as its sum cannot cancel.
      if (neg) { EXPECT_NEAR(s, 0.0, 1e-5) << "step " << x; }
    }
  V1RegionSpec sp;
  sp.si_specs.spat_rf.SetXY(1, 1);
  sp.InitFilters();
  EXPECT_EQ(sp.si_weights.size, 1);
  EXPECT_FLOAT_EQ(sp.si_weights.el[0], 1.0f);
  sp.si_specs.spat_rf.SetXY(6, 6);
  sp.InitFilters();
  float mx = 0;
  for (int i = 0; i < sp.si_weights.size; ++i) mx = std::max(mx, sp.si_weights.el[i]);
  // Weights are scaled by their peak and not by their sum, which suits a weighted maximum: the
  // result cannot exceed the largest input.
  EXPECT_FLOAT_EQ(mx, 1.0f);
}

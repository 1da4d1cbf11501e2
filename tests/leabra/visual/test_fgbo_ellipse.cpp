// The figure-ground ellipse grouping projection: the element's tangent weights on a circle
// and an ellipse, every pair a grouping unit gets against the stencil (with a coarser
// grouping grid), elements shared by unit index, the reciprocal direction, stencils rebuilt
// before weights after a load, and refused border geometries (one row, not 4 wide).

#include <cmath>
#include <set>

#include "FgBoEllipseGpPrjnSpec.h"
#include "prjn_fingerprint.h"
#include "taMath_float.h"
#include "visual_fixture.h"

namespace {

float G(float x, float s) { return std::exp(-x * x / (2 * s * s)); }

struct FgNet {
  LeabraFixture f;
  LeabraLayer* bo = nullptr;   // border: 4 angles x (2 rows per depth)
  LeabraLayer* fg = nullptr;   // grouping
  FgBoEllipseGpPrjnSpec* ps = nullptr;
  // n_els elements of radius 3 (a circle reaching 2.1 groups out at its peak)
  FgNet(int bo_rows, int bo_grid, int fg_ux, int fg_uy, int fg_grid, int n_els, bool recip = false,
        int bo_ux = 4) {
    bo = VisGroupLayer(f, "bo", bo_ux, bo_rows, bo_grid, bo_grid);
    fg = VisGroupLayer(f, "fg", fg_ux, fg_uy, fg_grid, fg_grid);
    Projection* p = recip ? f.AddLPrjn(bo, fg) : f.AddLPrjn(fg, bo);
    ps = f.UsePrjnSpec<FgBoEllipseGpPrjnSpec>(p);
    ps->reciprocal = recip;
    for (int i = 0; i < n_els; ++i) {
      FgBoEllipseGpPrjnEl* el = ps->NewGroupSpec();
      el->con_radius = 3;
      el->wt_radius = 0.7f + 0.1f * i;
    }
    f.BuildAll();
  }
};

}  // namespace

TEST(FgBoEllipse, ElementWeightsFollowTheTangentOfTheShape) {
  FgBoEllipseGpPrjnEl el;
  const float pi = taMath_float::pi;
  taVector2i at(10, 0), c0(0, 0), out(15, 0), up(0, 7);
  const float dterm = G(10.0f / 14.0f - 0.7f, 0.3f);
  EXPECT_NEAR(el.ConWt(at, 2, 0), dterm, 1e-5f);                // 90 degrees: tangent
  EXPECT_NEAR(el.ConWt(at, 2, 1), G(pi, 1.0f) * dterm, 1e-5f);  // 270: the other side
  EXPECT_EQ(el.ConWt(c0, 2, 0), 0.0f);
  EXPECT_EQ(el.ConWt(out, 2, 0), 0.0f);
  // an ellipse of ratio 0.5 along 0 degrees: radius 14 along x, 7 across
  el.ellipse_ratio = 0.5f;
  taVector2i ax(14, 0);
  EXPECT_NEAR(el.ConWt(ax, 2, 0), G(1.0f - 0.7f, 0.3f), 1e-5f);
  EXPECT_NEAR(el.ConWt(up, 0, 1), G(1.0f - 0.7f, 0.3f), 1e-5f);   // tangent at 90 degrees is 180
  el.ellipse_angle = 90;   // now 14 along y
  EXPECT_NEAR(el.ConWt(up, 0, 1), G(0.5f - 0.7f, 0.3f), 1e-5f);
}

TEST(FgBoEllipse, GroupingUnitsPoolTheBorderUnitsOnTheirCircle) {
  // border 8x8 groups of 4 x 4 (two depths), grouping 4x4 groups of 1 x 2 (one row per depth)
  FgNet t(4, 8, 1, 2, 4, 1);
  FgBoEllipseGpPrjnEl* el = t.ps->group_specs.FastEl(0);
  for (int gu : {0, 1}) {
    SCOPED_TRACE(gu);
    const int g = 1 * 4 + 2;   // grouping group (2, 1): centre (4, 2) on the border grid
    auto cons = SendersWts(t.f, t.fg->UnitAtUnGpIdx(gu, g), t.bo);
    ASSERT_FALSE(cons.empty());
    size_t want = 0;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        for (int bu = 0; bu < 16; ++bu) {
          taVector2i o(dx, dy);
          const float st = el->ConWt(o, bu % 4, (bu / 4) % 2);
          const SenderKey k = {(4 + dx + 8) % 8, (2 + dy + 8) % 8, bu};
          if (bu / 8 == gu && st > el->con_thr) {
            ++want;
            ASSERT_EQ(cons.count(k), 1u) << dx << "," << dy << " unit " << bu;
            EXPECT_NEAR(cons.at(k), 0.9f * st + 0.1f, 1e-5f);
            EXPECT_GT(cons.at(k), 0.1f + 0.9f * el->con_thr);
          }
        }
    EXPECT_EQ(cons.size(), want);
  }
}

TEST(FgBoEllipse, ElementsAreSharedByIndexAndReciprocalMakesTheSamePairs) {
  FgNet fw(2, 8, 6, 1, 8, 3);   // 6 units per depth over 3 elements: 0 and 3 share one
  auto key_set = [](const std::map<SenderKey, float>& m) {
    std::set<SenderKey> s;
    for (auto& kv : m) s.insert(kv.first);
    return s;
  };
  Unit* u0 = fw.fg->UnitAtUnGpIdx(0, 10);
  Unit* u3 = fw.fg->UnitAtUnGpIdx(3, 10);
  Unit* u1 = fw.fg->UnitAtUnGpIdx(1, 10);
  EXPECT_EQ(key_set(SendersWts(fw.f, u0, fw.bo)), key_set(SendersWts(fw.f, u3, fw.bo)));
  EXPECT_NE(SendersWts(fw.f, u0, fw.bo), SendersWts(fw.f, u1, fw.bo));
  FgNet rc(2, 8, 6, 1, 8, 3, true);
  // every forward pair (grouping unit <- border unit) is a reciprocal one with the same weight
  size_t n_fw = 0, n_rc = 0;
  for (int g = 0; g < 64; ++g)
    for (int j = 0; j < 6; ++j)
      for (auto& kv : SendersWts(fw.f, fw.fg->UnitAtUnGpIdx(j, g), fw.bo)) {
        ++n_fw;
        Unit* bu = rc.bo->UnitAtUnGpIdx(kv.first[2], kv.first[1] * 8 + kv.first[0]);
        auto back = SendersWts(rc.f, bu, rc.fg);
        const taVector2i gp = rc.fg->UnitGpPosFmIdx(g);
        ASSERT_EQ(back.count({gp.x, gp.y, j}), 1u);
        EXPECT_NEAR(back.at({gp.x, gp.y, j}), kv.second, 1e-6f);
      }
  for (int g = 0; g < 64; ++g)
    for (int b = 0; b < 8; ++b) n_rc += SendersWts(rc.f, rc.bo->UnitAtUnGpIdx(b, g), rc.fg).size();
  EXPECT_EQ(n_fw, n_rc);
}

TEST(FgBoEllipse, StencilsMissingAfterALoadAreBuiltBeforeTheWeights) {
  FgNet t(2, 8, 1, 1, 8, 1);
  Unit* u = t.fg->UnitAtUnGpIdx(0, 27);
  const auto want = SendersWts(t.f, u, t.bo);
  t.ps->group_specs.FastEl(0)->fgbo_weights.SetGeom(0);
  t.f.net->Init_Weights();
  EXPECT_EQ(SendersWts(t.f, u, t.bo), want);
}

TEST(FgBoEllipse, RefusesBorderLayersOutsideTheStencils) {
  FgNet one_row(1, 8, 1, 1, 8, 1);   // no depth at all
  EXPECT_TRUE(SendersWts(one_row.f, one_row.fg->units.Leaf(0), one_row.bo).empty());
  FgNet wide(2, 8, 1, 1, 8, 1, false, 6);   // 6 orientations
  EXPECT_TRUE(SendersWts(wide.f, wide.fg->units.Leaf(0), wide.bo).empty());
  wide.f.net->Init_Weights();
}

// The connections, their order, every group's room and the weights, pinned by fingerprint from
// the build that counted both sides first and then connected pair by pair: both directions,
// with a coarser grouping grid.
TEST(FgBoEllipse, BuildsTheConnectionsOfThePairByPairBuild) {
  for (bool recip : {false, true}) {
    FgNet t(4, 6, 2, 1, 3, 2, recip);
    const uint64_t got = prjn_fingerprint::Of(t.f.net);
    EXPECT_EQ(got, recip ? 0xdc14b6b36c1092c3ull : 0xa080533110d08ec3ull) << recip << " " << std::hex << got;
  }
}

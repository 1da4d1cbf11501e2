// The figure-ground wedge projection: the stencil of the 8 patterns (wedges on the corners,
// segments through the middle), same-depth pairs of each tile with their stencil weights,
// wrap with a field of more than half the grid, the reciprocal direction, the stencil rebuilt
// before weights after a load, and a border layer not 4 orientations wide refused.

#include <cmath>

#include "FgBoWedgeGpPrjnSpec.h"
#include "prjn_fingerprint.h"
#include "visual_fixture.h"

namespace {

float G(float x, float s) { return std::exp(-x * x / (2 * s * s)); }

float StAt(FgBoWedgeGpPrjnSpec& s, int x, int y, int dir, int ang, int pat) {
  return s.fgbo_weights.SafeElAsFloat_Flat(s.fgbo_weights.SafeElIndex(x, y, dir, ang, pat));
}

struct WedgeNet {
  LeabraFixture f;
  LeabraLayer* bo = nullptr;
  LeabraLayer* wd = nullptr;
  FgBoWedgeGpPrjnSpec* ps = nullptr;
  WedgeNet(int bo_grid, int wd_grid, int tile, int skip, bool wrap, bool recip = false, int bo_ux = 4) {
    bo = VisGroupLayer(f, "bo", bo_ux, 4, bo_grid, bo_grid);   // two depths
    wd = VisGroupLayer(f, "wd", 8, 2, wd_grid, wd_grid);       // 8 patterns per depth
    Projection* p = recip ? f.AddLPrjn(bo, wd) : f.AddLPrjn(wd, bo);
    ps = f.UsePrjnSpec<FgBoWedgeGpPrjnSpec>(p);
    ps->send_gp_size.Set(tile, tile);
    ps->send_gp_skip.Set(skip, skip);
    ps->wrap = wrap;
    ps->reciprocal = recip;
    f.BuildAll();
  }
};

}  // namespace

TEST(FgBoWedge, StencilOfWedgesAndSegments) {
  FgBoWedgeGpPrjnSpec s;
  s.send_gp_size.Set(4, 4);
  s.CreateStencil();
  // wedge 0 centred on (0, 0): at (3, 3) the tangent is 135 degrees (angle 3, direction 0)
  EXPECT_NEAR(StAt(s, 3, 3, 0, 3, 0), 0.25f + 0.5f * G(std::sqrt(18.0f) / 4 - 1, 0.8f), 1e-5f);
  EXPECT_NEAR(StAt(s, 0, 0, 0, 2, 0), 0.25f + 0.5f * G(-1.0f, 0.8f), 1e-5f);   // a = 0: tangent 90
  // wedge 2 centred on (3, 3): its own corner is the far one of wedge 0
  EXPECT_NEAR(StAt(s, 0, 0, 1, 3, 2), StAt(s, 3, 3, 0, 3, 0), 1e-5f);
  // segments 0 and 2 share the middle row y = 2 and prefer opposite ownership
  EXPECT_NEAR(StAt(s, 1, 2, 0, 0, 4), 0.75f, 1e-6f);
  EXPECT_NEAR(StAt(s, 1, 2, 1, 0, 6), 0.75f, 1e-6f);
  EXPECT_NEAR(StAt(s, 1, 2, 1, 0, 4), 0.25f + 0.5f * G(3.14159265f, 1.0f), 1e-5f);
  for (int i = 0; i < s.fgbo_weights.size; ++i) {
    EXPECT_GE(s.fgbo_weights.FastEl_Flat(i), 0.25f);
    EXPECT_LE(s.fgbo_weights.FastEl_Flat(i), 0.75f + 1e-6f);
  }
}

TEST(FgBoWedge, TilesConnectSameDepthPairsWithStencilWeights) {
  WedgeNet t(8, 3, 4, 2, false);
  for (int wu : {3, 12}) {   // depth 0 wedge 3; depth 1 segment 4
    SCOPED_TRACE(wu);
    auto cons = SendersWts(t.f, t.wd->UnitAtUnGpIdx(wu, 4), t.bo);   // group (1, 1): tile 2..5
    EXPECT_EQ(cons.size(), 16u * 8u);
    for (const auto& kv : cons) {
      const int x = kv.first[0] - 2, y = kv.first[1] - 2, bu = kv.first[2];
      ASSERT_TRUE(x >= 0 && x < 4 && y >= 0 && y < 4);
      EXPECT_EQ(bu / 8, wu / 8);   // the border unit's depth
      EXPECT_FLOAT_EQ(kv.second, StAt(*t.ps, x, y, (bu / 4) % 2, bu % 4, wu % 8));
    }
  }
}

TEST(FgBoWedge, WrapWithAFieldOfMoreThanHalfTheGridStaysInTheStencil) {
  WedgeNet t(4, 4, 3, 1, true);   // group (0, 0) tiles columns and rows 3, 0, 1
  auto cons = SendersWts(t.f, t.wd->UnitAtUnGpIdx(5, 0), t.bo);
  EXPECT_EQ(cons.size(), 9u * 8u);
  struct Case { int bx, by, px, py; };
  for (const Case& c : {Case{3, 3, 0, 0}, Case{0, 0, 1, 1}, Case{1, 1, 2, 2}, Case{3, 1, 0, 2}}) {
    SCOPED_TRACE(testing::Message() << c.bx << "," << c.by);
    for (int bu = 0; bu < 8; ++bu)
      EXPECT_FLOAT_EQ(cons.at({c.bx, c.by, bu}), StAt(*t.ps, c.px, c.py, (bu / 4) % 2, bu % 4, 5));
  }
}

TEST(FgBoWedge, ReciprocalMakesTheSamePairsWithTheSameWeights) {
  WedgeNet fw(8, 3, 4, 2, false);
  WedgeNet rc(8, 3, 4, 2, false, true);
  size_t n_fw = 0, n_rc = 0;
  for (int g = 0; g < 9; ++g)
    for (int j = 0; j < 16; ++j)
      for (const auto& kv : SendersWts(fw.f, fw.wd->UnitAtUnGpIdx(j, g), fw.bo)) {
        ++n_fw;
        auto back = SendersWts(rc.f, rc.bo->UnitAtUnGpIdx(kv.first[2], kv.first[1] * 8 + kv.first[0]), rc.wd);
        const taVector2i gp = rc.wd->UnitGpPosFmIdx(g);
        ASSERT_EQ(back.count({gp.x, gp.y, j}), 1u);
        EXPECT_FLOAT_EQ(back.at({gp.x, gp.y, j}), kv.second);
      }
  for (int g = 0; g < 64; ++g)
    for (int b = 0; b < 16; ++b) n_rc += SendersWts(rc.f, rc.bo->UnitAtUnGpIdx(b, g), rc.wd).size();
  EXPECT_EQ(n_fw, n_rc);
}

TEST(FgBoWedge, StencilMissingAfterALoadIsBuiltAndOddGroupsAreRefused) {
  WedgeNet t(8, 3, 4, 2, false);
  Unit* u = t.wd->UnitAtUnGpIdx(9, 8);
  const auto want = SendersWts(t.f, u, t.bo);
  t.ps->fgbo_weights.SetGeom(0);
  t.f.net->Init_Weights();
  EXPECT_EQ(SendersWts(t.f, u, t.bo), want);
  WedgeNet wide(8, 3, 4, 2, false, false, 6);
  EXPECT_TRUE(SendersWts(wide.f, wide.wd->units.Leaf(0), wide.bo).empty());
}

// The connections, their order, every group's room and the weights, pinned by fingerprint from
// the pair-by-pair build: tiles inside the grid, clipped, and wrapped past a grid smaller than
// the tile (a sending group covered twice); the reciprocal direction inside and past the grid.
TEST(FgBoWedgeGpPrjn, BuildsTheConnectionsOfThePairByPairBuild) {
  struct Case {
    int bo_grid, wd_grid, tile, skip;
    bool wrap, recip;
    unsigned long long want;
  };
  for (const Case& c : {Case{4, 4, 2, 1, true, false, 0xa0a6b395cbf292b3ull},
                        Case{5, 3, 3, 1, false, false, 0xfa803b45a53d28e3ull},
                        Case{2, 2, 3, 1, true, false, 0x84c0a62c20c14ae3ull}, Case{4, 4, 2, 1, true, true, 0xefc4812109ac8813ull},
                        Case{2, 2, 3, 1, true, true, 0x5d6c58bb07e48603ull}}) {
    SCOPED_TRACE(testing::Message() << c.bo_grid << " " << c.wd_grid << " " << c.tile << " " << c.wrap << " "
                                    << c.recip);
    WedgeNet t(c.bo_grid, c.wd_grid, c.tile, c.skip, c.wrap, c.recip);
    const uint64_t got = prjn_fingerprint::Of(t.f.net);
    EXPECT_EQ(got, c.want) << std::hex << got;
  }
}

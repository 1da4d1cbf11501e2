// The V1 end-stop projection: stencils for 4 angles and by formula, the senders of one
// receiving unit, wrap onto one group on a 4-wide grid (connected once), the weights by
// connection, tables rebuilt before weights after a load, and refused geometries.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "RecvCons.h"
#include "V1EndStopPrjnSpec.h"
#include "prjn_fingerprint.h"
#include "visual_fixture.h"

namespace {

struct EsNet {
  LeabraFixture f;
  LeabraLayer* v1 = nullptr;
  LeabraLayer* es = nullptr;
  V1EndStopPrjnSpec* ps = nullptr;
  EsNet(int grid, int rows) {
    v1 = VisGroupLayer(f, "v1", 4, rows, grid, grid);
    es = VisGroupLayer(f, "es", 4, 1, grid, grid);
    ps = f.UsePrjnSpec<V1EndStopPrjnSpec>(f.AddLPrjn(es, v1));
    f.BuildAll();
  }
  // (group x, group y, unit) -> weight for receiving unit a of group (gx, gy)
  std::map<std::vector<int>, float> Cons(int gx, int gy, int a) {
    std::map<std::vector<int>, float> out;
    Unit* ru = es->UnitAtGpCoord(gx, gy, a, 0);
    RecvCons* cg = ru->recv.FastEl(0);
    for (int i = 0; i < cg->size; ++i) {
      Unit* su = cg->Un(i, f.net);
      const taVector2i gp = v1->UnitGpPosFmIdx(v1->UnitGpIdx(su));
      std::vector<int> key = {gp.x, gp.y, su->idx % v1->un_geom.n};
      EXPECT_EQ(out.count(key), 0u) << "duplicate connection";
      out[key] = cg->Cn(i, BaseCons::WT, f.net);
    }
    return out;
  }
};

}  // namespace

TEST(V1EndStop, StencilsForFourAnglesAndByFormula) {
  V1EndStopPrjnSpec s;
  s.InitStencils(nullptr);
  auto pt = [&](int sl, int ml, int a) {
    return std::make_pair(s.v1c_es_stencils.FastEl4d(0, sl, ml, a), s.v1c_es_stencils.FastEl4d(1, sl, ml, a));
  };
  EXPECT_EQ(pt(0, 0, 0), std::make_pair(-2, -2));
  EXPECT_EQ(pt(1, 1, 2), std::make_pair(2, 2));
  EXPECT_EQ(pt(1, 0, 1), std::make_pair(2, 0));
  EXPECT_EQ(pt(0, 1, 3), std::make_pair(0, -2));
  EXPECT_FLOAT_EQ(s.v1c_es_angwts.FastEl2d(1, 0), 0.2f);
  EXPECT_FLOAT_EQ(s.v1c_es_angwts.FastEl2d(3, 0), 0.2f);   // circular neighbour
  EXPECT_FLOAT_EQ(s.v1c_es_angwts.FastEl2d(2, 0), 1.0f);
  EXPECT_FLOAT_EQ(s.v1c_es_angwts.FastEl2d(0, 0), 0.0f);
  s.n_angles = 8;
  s.InitStencils(nullptr);
  // angle 1 (22.5 deg), max_line 0: line (-1.85, -0.77) -> (-1, 0); ortho (-0.77, 1.85) -> (0, 1)
  EXPECT_EQ(pt(0, 0, 1), std::make_pair(-1, -1));
  EXPECT_EQ(pt(1, 0, 1), std::make_pair(-1, 1));
  s.wrap = false;
  s.UpdateAfterEdit();
  EXPECT_TRUE(s.wrap);
}

TEST(V1EndStop, ConnectsTheCentreAndTheOtherAnglesAroundIt) {
  EsNet t(6, 2);
  auto cons = t.Cons(3, 3, 1);   // angle 1 looks at the axis neighbours at distance 2
  EXPECT_EQ(cons.size(), 26u);   // 13 per row
  for (int r = 0; r < 2; ++r) {
    EXPECT_FLOAT_EQ(cons.at({3, 3, 4 * r + 1}), 1.0f);
    for (auto p : std::vector<std::pair<int, int>>{{1, 3}, {5, 3}, {3, 1}, {3, 5}}) {
      EXPECT_FLOAT_EQ(cons.at({p.first, p.second, 4 * r + 0}), 0.2f);
      EXPECT_FLOAT_EQ(cons.at({p.first, p.second, 4 * r + 2}), 0.2f);
      EXPECT_FLOAT_EQ(cons.at({p.first, p.second, 4 * r + 3}), 1.0f);
      EXPECT_EQ(cons.count({p.first, p.second, 4 * r + 1}), 0u);
    }
  }
  auto diag = t.Cons(0, 0, 0);   // angle 0: the diagonals, wrapped round the grid
  EXPECT_FLOAT_EQ(diag.at({4, 4, 2}), 1.0f);
  EXPECT_FLOAT_EQ(diag.at({2, 4, 1}), 0.2f);
}

TEST(V1EndStop, FourWideGridConnectsAWrappedGroupOnce) {
  EsNet t(4, 1);   // +2 and -2 name the same column: all four diagonals are one group
  auto cons = t.Cons(0, 0, 0);   // Cons fails on a duplicate
  EXPECT_EQ(cons.size(), 4u);    // the centre and the three other angles of (2, 2)
  EXPECT_FLOAT_EQ(cons.at({2, 2, 2}), 1.0f);
  EXPECT_FLOAT_EQ(cons.at({2, 2, 1}), 0.2f);
}

TEST(V1EndStop, TablesMissingAfterALoadAreBuiltBeforeTheWeights) {
  EsNet t(6, 1);
  const auto want = t.Cons(2, 3, 2);
  t.ps->v1c_es_angwts.SetGeom(0);
  t.ps->v1c_es_stencils.SetGeom(0);
  t.f.net->Init_Weights();
  EXPECT_EQ(t.Cons(2, 3, 2), want);
}

TEST(V1EndStop, RefusesMismatchedGeometries) {
  LeabraFixture f;
  LeabraLayer* v1 = VisGroupLayer(f, "v1", 4, 2, 5, 5);
  LeabraLayer* es = VisGroupLayer(f, "es", 4, 2, 5, 5);   // two rows: refused
  f.UsePrjnSpec<V1EndStopPrjnSpec>(f.AddLPrjn(es, v1));
  f.BuildAll();
  EXPECT_EQ(es->units.Leaf(0)->recv.size ? es->units.Leaf(0)->recv.FastEl(0)->size : 0, 0);
}

// The connections, their order, every group's room and the weights, pinned by fingerprint from
// the pair-by-pair build (a 6-wide grid, and a 4-wide one where two stencil points wrap onto
// one group).
TEST(V1EndStop, BuildsTheConnectionsOfThePairByPairBuild) {
  for (auto c : std::vector<std::pair<int, unsigned long long>>{{6, 0x5939d1ef0b696ca8ull}, {4, 0x756c47ea0ee4fd83ull}}) {
    SCOPED_TRACE(c.first);
    EsNet t(c.first, 2);
    const uint64_t got = prjn_fingerprint::Of(t.f.net);
    EXPECT_EQ(got, c.second) << std::hex << got;
  }
}

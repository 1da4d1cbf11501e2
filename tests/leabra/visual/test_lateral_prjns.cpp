// The lateral projections inside V1 (contour continuation) and V2 (border ownership): which
// groups and units a receiving unit gets (the disc without its centre, along its own
// orientation, within its depth), the weights against the formulas, wrap, the symmetric
// weight limit turned off, the stencil rebuilt before weights after a load, and refused
// layers.

#include <cmath>

#include "ConSpec.h"
#include "prjn_fingerprint.h"
#include "V1LateralContourPrjnSpec.h"
#include "V2BoLateralPrjnSpec.h"
#include "taMath_float.h"
#include "visual_fixture.h"

namespace {

float G(float x, float s) { return std::exp(-x * x / (2 * s * s)); }

template <class Spec> struct LatNet {
  LeabraFixture f;
  LeabraLayer* lay = nullptr;
  Spec* ps = nullptr;
  Projection* prjn = nullptr;
  LatNet(int ux, int uy, int grid, void (*setup)(Spec*) = nullptr) {
    lay = VisGroupLayer(f, "v", ux, uy, grid, grid);
    prjn = f.AddLPrjn(lay, lay);
    ps = f.UsePrjnSpec<Spec>(prjn);
    if (setup) setup(ps);
    f.BuildAll();
  }
  std::map<SenderKey, float> Of(int gx, int gy, int u) {
    return SendersWts(f, lay->UnitAtUnGpIdx(u, gy * lay->gp_geom.x + gx), lay);
  }
};

}  // namespace

TEST(V1LateralContour, HorizontalReceiverGetsTheContinuationAlongItsOrientation) {
  LatNet<V1LateralContourPrjnSpec> t(4, 1, 9);
  auto cons = t.Of(4, 4, 0);   // angle 0 (horizontal) in the middle of the grid
  struct Case { int dx, dy, sa; float wt; };   // wt < 0: not connected
  const float g2 = G(0.5f, 1.0f), g4 = G(1.0f, 1.0f);
  const Case cases[] = {
      {2, 0, 0, g2},         {-2, 0, 0, g2},          // along the line, both sides
      {2, 0, 1, 0.25f * g2}, {2, 0, 3, 0.25f * g2},   // 45 and 135 degrees: sw = cos^4 = 0.25
      {2, 0, 2, -1},                                  // orthogonal sender
      {0, 2, 0, -1},                                  // offset across the orientation: rw = 0
      {4, 0, 0, g4},                                  // dist = radius is in the disc
      {3, 3, 0, -1},                                  // dist 4.24 is not
      {0, 0, 1, -1},                                  // the own group never sends
      {2, 2, 0, -1},                                  // 45 degree offset: rw 0.25 x G(0.71) below 0.2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " angle " << c.sa);
    const SenderKey k = {4 + c.dx, 4 + c.dy, c.sa};
    if (c.wt < 0) {
      EXPECT_EQ(cons.count(k), 0u);
    } else {
      ASSERT_EQ(cons.count(k), 1u);
      EXPECT_NEAR(cons.at(k), c.wt, 1e-5f);
    }
  }
  for (const auto& kv : cons) EXPECT_GE(kv.second, 0.2f);
}

TEST(V1LateralContour, OtherFeaturesAreWeakerAndDropOutFirst) {
  LatNet<V1LateralContourPrjnSpec> t(4, 2, 9);
  auto cons = t.Of(4, 4, 0);   // feature row 0
  EXPECT_NEAR(cons.at({6, 4, 0}), G(0.5f, 1.0f), 1e-5f);
  EXPECT_NEAR(cons.at({6, 4, 4}), 0.5f * G(0.5f, 1.0f), 1e-5f);   // same angle, feature 1
  EXPECT_EQ(cons.count({6, 4, 5}), 0u);   // 45 degrees x 0.5 falls below the threshold
  EXPECT_EQ(cons.count({6, 4, 1}), 1u);
}

TEST(V1LateralContour, WrapReachesAcrossTheEdgeTheShortWay) {
  LatNet<V1LateralContourPrjnSpec> on(4, 1, 8);
  auto w = on.Of(0, 3, 0);
  EXPECT_NEAR(w.at({6, 3, 0}), G(0.5f, 1.0f), 1e-5f);   // offset -2 across the edge
  LatNet<V1LateralContourPrjnSpec> off(4, 1, 8, [](V1LateralContourPrjnSpec* s) { s->wrap = false; });
  auto c = off.Of(0, 3, 0);
  EXPECT_EQ(c.count({6, 3, 0}), 0u);
  EXPECT_NEAR(c.at({2, 3, 0}), G(0.5f, 1.0f), 1e-5f);
}

TEST(V1LateralContour, RefusesTwoLayersAndTurnsOffSymmetricLimits) {
  LeabraFixture f;
  LeabraLayer* a = VisGroupLayer(f, "a", 4, 1, 4, 4);
  LeabraLayer* b = VisGroupLayer(f, "b", 4, 1, 4, 4);
  Projection* p = f.AddLPrjn(a, b);
  f.UsePrjnSpec<V1LateralContourPrjnSpec>(p);
  Projection* self = f.AddLPrjn(b, b);
  f.UsePrjnSpec<V1LateralContourPrjnSpec>(self);
  ConSpec* cs = self->GetConSpec();
  cs->wt_limits.sym = true;
  f.BuildAll();
  EXPECT_EQ(SendersWts(f, a->units.Leaf(0), b).size(), 0u);
  EXPECT_GT(SendersWts(f, b->units.Leaf(0), b, 0).size() + SendersWts(f, b->units.Leaf(0), b, 1).size(), 0u);
  EXPECT_FALSE(cs->wt_limits.sym);
}

TEST(V2BoLateral, StencilWeightsOfTheKeyCases) {
  V2BoLateralPrjnSpec s;
  const float pi = taMath_float::pi;
  auto w = [&](int x, int y, int ra, int sa, int rd, int sd) {
    taVector2i suc(x, y);
    return s.ConWt(suc, ra, sa, rd, sd);
  };
  const float line = 0.8f * G(2.0f / 8.0f, 0.8f);
  EXPECT_NEAR(w(2, 0, 0, 0, 0, 0), line, 1e-5f);    // straight ahead
  EXPECT_NEAR(w(-2, 0, 0, 0, 0, 0), line, 1e-5f);   // straight behind
  EXPECT_EQ(w(0, 0, 0, 0, 0, 0), 0.0f);            // own group
  EXPECT_EQ(w(9, 0, 0, 0, 0, 0), 0.0f);            // beyond the radius
  // the opponent (delta 4): weak, and nothing behind the bisector
  EXPECT_EQ(w(0, -2, 0, 0, 0, 1), 0.0f);
  EXPECT_NEAR(w(0, 2, 0, 0, 0, 1), 0.5f * G(0.0f, 0.5f) * G(0.25f, 0.5f), 1e-5f);
  s.opp_on = false;
  EXPECT_EQ(w(0, 2, 0, 0, 0, 1), 0.0f);
  // T junction: 90 degrees apart at -90 degrees from the receiver's direction -> exactly 1
  EXPECT_FLOAT_EQ(w(0, -2, 0, 2, 0, 0), 1.0f);
  s.t_on = false;
  EXPECT_LT(w(0, -2, 0, 2, 0, 0), 1.0f);
  // test_ang keeps one delta only
  s.test_ang = 2;
  EXPECT_EQ(w(2, 0, 0, 0, 0, 0), 0.0f);
  EXPECT_GT(w(1, 1, 0, 2, 0, 0), 0.0f);
  (void)pi;
}

TEST(V2BoLateral, ConnectsWithinADepthAboveTheThresholdWithStencilWeights) {
  LatNet<V2BoLateralPrjnSpec> t(4, 4, 10, [](V2BoLateralPrjnSpec* s) { s->radius = 3; });
  V2BoLateralPrjnSpec* s = t.ps;
  const int ru = 1 * 4 + 0;   // angle 0, direction 1, depth 0
  auto cons = t.Of(5, 5, ru);
  ASSERT_FALSE(cons.empty());
  int checked = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      for (int su = 0; su < 16; ++su) {
        taVector2i suc(dx, dy);
        const float w = s->ConWt(suc, 0, su % 4, 1, (su / 4) % 2);
        const SenderKey k = {5 + dx, 5 + dy, su};
        const bool same_depth = su / 8 == 0;
        if (same_depth && w > s->con_thr) {
          ASSERT_EQ(cons.count(k), 1u) << dx << "," << dy << " unit " << su;
          EXPECT_NEAR(cons.at(k), w, 1e-6f);
          ++checked;
        } else {
          EXPECT_EQ(cons.count(k), 0u) << dx << "," << dy << " unit " << su;
        }
      }
  EXPECT_EQ((size_t)checked, cons.size());
  // depth 1 receives only from depth 1
  for (const auto& kv : t.Of(5, 5, 2 * 4 + 1)) EXPECT_GE(kv.first[2], 8);
}

TEST(V2BoLateral, StencilMissingAfterALoadIsBuiltBeforeTheWeights) {
  LatNet<V2BoLateralPrjnSpec> t(4, 2, 8, [](V2BoLateralPrjnSpec* s) { s->radius = 3; });
  const auto want = t.Of(2, 6, 3);
  t.ps->v2ffbo_weights.SetGeom(0);
  t.f.net->Init_Weights();
  EXPECT_EQ(t.Of(2, 6, 3), want);
}

TEST(V2BoLateral, RefusesGroupsNotFourOrientationsWide) {
  LatNet<V2BoLateralPrjnSpec> t(6, 2, 6, [](V2BoLateralPrjnSpec* s) { s->radius = 2; });
  EXPECT_TRUE(t.Of(2, 2, 0).empty());
  t.ps->v2ffbo_weights.SetGeom(0);
  t.f.net->Init_Weights();   // nothing to read past either
}

// The connections, their order, every group's room and the weights, pinned by fingerprint from
// the build that counted both sides first and then connected pair by pair: the contour
// projection wrapped and clipped, border ownership on a grid narrower than its disc.
TEST(VisualLateralPrjns, BuildTheConnectionsOfThePairByPairBuild) {
  LatNet<V1LateralContourPrjnSpec> wrapped(4, 1, 5);
  LatNet<V1LateralContourPrjnSpec> clipped(4, 2, 4, [](V1LateralContourPrjnSpec* s) { s->wrap = false; });
  LatNet<V2BoLateralPrjnSpec> bo(4, 4, 4, [](V2BoLateralPrjnSpec* s) { s->radius = 3; });
  const uint64_t got[] = {prjn_fingerprint::Of(wrapped.f.net), prjn_fingerprint::Of(clipped.f.net),
                          prjn_fingerprint::Of(bo.f.net)};
  const uint64_t want[] = {0xa5996c5af74aea4dull, 0x87fec5f081fca937ull, 0x627523dbc6af38e3ull};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], want[i]) << i << " " << std::hex << got[i];
}

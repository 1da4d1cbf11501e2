// Binocular disparity: the projection's stencils (defaults, a zero range), the right eye one
// to one and the left eye over its tuning offsets (wrap, an edge without wrap), stencils
// rebuilt before weights after a load; the layer's match of the two eyes (max and mean),
// its update cycles, the cap by another resolution, hard clamping, a unit without left-eye
// input leaving the rest of the layer computed, and the configuration check.

#include <cmath>

#include "LeabraLayerSpec.h"
#include "VisDisparityLayerSpec.h"
#include "VisDisparityPrjnSpec.h"
#include "prjn_fingerprint.h"
#include "visual_fixture.h"

namespace {

void SetAll(Layer* l, float LeabraUnit::*m, float v) {
  FOREACH_LEAF(Unit, su, l->units) static_cast<LeabraUnit*>(su)->*m = v;
}

struct DispNet {
  LeabraFixture f;
  LeabraLayer* re = nullptr;
  LeabraLayer* le = nullptr;
  LeabraLayer* dl = nullptr;
  VisDisparityPrjnSpec* ps = nullptr;
  VisDisparityLayerSpec* ls = nullptr;
  // eyes: gw x 2 groups of 2 features; disparity layer: 3 disparities x 2 features
  DispNet(int gw, bool wrap = true, int d_units = 6) {
    re = VisGroupLayer(f, "right", 2, 1, gw, 2);
    le = VisGroupLayer(f, "left", 2, 1, gw, 2);
    dl = VisGroupLayer(f, "disp", 2, d_units / 2, gw, 2);
    Projection* pr = f.AddLPrjn(dl, re);
    ps = f.UsePrjnSpec<VisDisparityPrjnSpec>(pr);
    ps->wrap = wrap;
    Projection* pl = f.AddLPrjn(dl, le);
    pl->spec.SetSpec(ps);   // one spec serves both eyes
    ls = f.NewSpec<VisDisparityLayerSpec>();
    dl->SetLayerSpec(ls);
    f.BuildAll();
  }
  Unit* D(int gx, int gy, int u) { return dl->UnitAtUnGpIdx(u, gy * dl->gp_geom.x + gx); }
  LeabraUnit* LU(Layer* l, int gx, int gy, int u) {
    return static_cast<LeabraUnit*>(l->UnitAtUnGpIdx(u, gy * l->gp_geom.x + gx));
  }
};

float Gr(float j) { return std::exp(-j * j / (2 * 0.7f * 0.7f)); }   // G(j) / G(0)

}  // namespace

TEST(VisDisparityPrjn, DefaultStencilsOnATwentyFourWideGrid) {
  DispNet t(24);
  VisDisparityPrjnSpec& s = *t.ps;
  EXPECT_EQ(s.disp_range, 1);
  EXPECT_EQ(s.end_ext, 2);
  EXPECT_EQ(s.disp_spc, 2);
  EXPECT_EQ(s.max_off, 5);
  EXPECT_EQ(s.tot_offs, 11);
  struct Case { int di; std::vector<int> offs; std::vector<float> wts; };
  const Case cases[] = {
      {0, {-5, -4, -3, -2, -1}, {1, 1, 1, 1, Gr(1)}},
      {1, {-1, 0, 1}, {Gr(1), 1, Gr(1)}},
      {2, {1, 2, 3, 4, 5}, {Gr(1), 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.di);
    ASSERT_EQ(s.v1b_widths.FastEl(c.di), (int)c.offs.size());
    for (size_t k = 0; k < c.offs.size(); ++k) {
      EXPECT_EQ(s.v1b_stencils.FastEl2d(k, c.di), c.offs[k]);
      EXPECT_NEAR(s.v1b_weights.FastEl2d(k, c.di), c.wts[k], 1e-5f);
    }
  }
}

TEST(VisDisparityPrjn, RightEyeOneToOneLeftEyeOverTheTuningOffsets) {
  DispNet t(24);
  for (int u = 0; u < 6; ++u) {
    auto r = SendersWts(t.f, t.D(3, 1, u), t.re, 0);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r.begin()->first, (SenderKey{3, 1, u % 2}));
    EXPECT_FLOAT_EQ(r.begin()->second, 1.0f);
  }
  // near disparity of feature 1 at x = 2: offsets -5..-1 wrap to 21..23, 0, 1
  auto l = SendersWts(t.f, t.D(2, 0, 1), t.le, 1);
  const std::map<SenderKey, float> want = {{{21, 0, 1}, 1}, {{22, 0, 1}, 1}, {{23, 0, 1}, 1},
                                           {{0, 0, 1}, 1},  {{1, 0, 1}, Gr(1)}};
  ASSERT_EQ(l.size(), want.size());
  for (auto& kv : want) EXPECT_NEAR(l.at(kv.first), kv.second, 1e-5f);
}

TEST(VisDisparityPrjn, WithoutWrapAnEdgeUnitKeepsTheWeightsOfItsOwnOffsets) {
  DispNet t(24, false);
  auto l = SendersWts(t.f, t.D(2, 0, 0), t.le, 1);   // near: -5..-1 -> only x 0 and 1 remain
  ASSERT_EQ(l.size(), 2u);
  EXPECT_NEAR(l.at({0, 0, 0}), 1.0f, 1e-5f);
  EXPECT_NEAR(l.at({1, 0, 0}), Gr(1), 1e-5f);
  auto far = SendersWts(t.f, t.D(22, 0, 4), t.le, 1);   // far: +1..+5 -> only x 23
  ASSERT_EQ(far.size(), 1u);
  EXPECT_NEAR(far.at({23, 0, 0}), Gr(1), 1e-5f);
  // the stencils are not saved: weights after a load rebuild them
  t.ps->v1b_widths.SetGeom(0);
  t.ps->v1b_weights.SetGeom(0);
  t.ps->v1b_stencils.SetGeom(0);
  t.f.net->Init_Weights();
  EXPECT_EQ(SendersWts(t.f, t.D(2, 0, 0), t.le, 1), l);
}

TEST(VisDisparityPrjn, RefusesAWrongUnitCountAndAZeroRange) {
  DispNet wrong(24, true, 4);   // 4 units for 3 disparities x 2 features
  EXPECT_TRUE(SendersWts(wrong.f, wrong.D(0, 0, 0), wrong.re, 0).empty());
  EXPECT_TRUE(SendersWts(wrong.f, wrong.D(0, 0, 0), wrong.le, 1).empty());
  DispNet narrow(8);   // 8 x 0.05 rounds to a range of 0
  EXPECT_EQ(SendersWts(narrow.f, narrow.D(3, 0, 0), narrow.le, 1).size(), 0u);
  EXPECT_EQ(SendersWts(narrow.f, narrow.D(3, 0, 0), narrow.re, 0).size(), 1u);
  for (int i = 0; i < narrow.ps->v1b_weights.size; ++i) EXPECT_FALSE(std::isnan(narrow.ps->v1b_weights.FastEl_Flat(i)));
}

TEST(VisDisparityLayer, MatchOfTheTwoEyesMaxOrMeanAndUpdateCycles) {
  DispNet t(24);
  auto* u = static_cast<LeabraUnit*>(t.D(5, 0, 3));   // focal disparity, feature 1
  t.LU(t.re, 5, 0, 1)->act_eq = 0.8f;
  RecvCons* lc = u->recv.FastEl(1);
  ASSERT_EQ(lc->size, 3);
  const float wts[] = {0.5f, 1.0f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    lc->Cn(i, BaseCons::WT, t.f.net) = wts[i];
    static_cast<LeabraUnit*>(lc->Un(i, t.f.net))->act_eq = 0.6f;
  }
  t.f.net->cycle = 0;
  t.ls->Compute_ExtraNetin(t.dl, t.f.net);
  EXPECT_FLOAT_EQ(u->ext, 0.6f);
  EXPECT_FLOAT_EQ(u->misc_1, 0.6f);
  EXPECT_TRUE(u->HasExtFlag(Unit::EXT));
  t.ls->disp.max_l = false;
  t.ls->Compute_ExtraNetin(t.dl, t.f.net);
  EXPECT_FLOAT_EQ(u->ext, 0.3f);   // (0.3 + 0.6 + 0) / 3
  t.LU(t.re, 5, 0, 1)->act_eq = 0.1f;
  t.f.net->cycle = 5;
  t.ls->Compute_ExtraNetin(t.dl, t.f.net);
  EXPECT_FLOAT_EQ(u->ext, 0.1f);
  t.LU(t.re, 5, 0, 1)->act_eq = 0.8f;
  t.f.net->cycle = 6;   // frozen from here on
  t.ls->Compute_ExtraNetin(t.dl, t.f.net);
  EXPECT_FLOAT_EQ(u->ext, 0.1f);
  t.ls->disp.updt_cycles = -1;
  t.ls->Compute_ExtraNetin(t.dl, t.f.net);
  EXPECT_FLOAT_EQ(u->ext, 0.3f);
  // hard clamping: the activation is the match
  t.ls->clamp.hard = true;
  t.ls->Compute_CycleStats(t.dl, t.f.net);
  EXPECT_FLOAT_EQ(u->act, 0.3f);
  EXPECT_FLOAT_EQ(u->act_eq, 0.3f);
  EXPECT_FLOAT_EQ(u->da, 0.0f);
}

TEST(VisDisparityLayer, AnotherResolutionCapsFromTheSecondCycle) {
  DispNet t(24);
  // a coarse disparity layer of the same kind sends to every unit; its match values are 0
  LeabraLayer* other = VisGroupLayer(t.f, "disp_lo", 2, 3, 24, 2);
  other->SetLayerSpec(t.ls);
  t.f.AddLPrjn(t.dl, other);
  t.f.BuildAll();
  SetAll(t.re, &LeabraUnit::act_eq, 0.9f);
  SetAll(t.le, &LeabraUnit::act_eq, 0.9f);
  SetAll(other, &LeabraUnit::misc_1, 0.0f);
  auto* u = static_cast<LeabraUnit*>(t.D(7, 1, 2));
  t.f.net->cycle = 1;
  t.ls->ComputeDispToExt(t.dl, t.f.net);
  EXPECT_GT(u->ext, 0.0f);
  t.f.net->cycle = 2;
  t.ls->ComputeDispToExt(t.dl, t.f.net);
  EXPECT_FLOAT_EQ(u->ext, 0.0f);
  EXPECT_GT(u->misc_1, 0.0f);   // its own match stays for the others to read
}

TEST(VisDisparityLayer, AUnitWithoutLeftEyeInputLeavesTheRestComputed) {
  DispNet t(24);
  auto* first = static_cast<LeabraUnit*>(t.D(0, 0, 0));
  first->recv.FastEl(1)->RemoveAll();
  first->ext = 0.25f;
  SetAll(t.re, &LeabraUnit::act_eq, 0.7f);
  SetAll(t.le, &LeabraUnit::act_eq, 0.7f);
  t.f.net->cycle = 0;
  t.ls->ComputeDispToExt(t.dl, t.f.net);
  EXPECT_FLOAT_EQ(first->ext, 0.25f);   // keeps its value
  auto* later = static_cast<LeabraUnit*>(t.D(10, 1, 5));
  EXPECT_GT(later->ext, 0.0f);
  EXPECT_TRUE(t.ls->CheckConfig_Layer(t.dl, true));
  LeabraFixture f;
  LeabraLayer* eye = VisGroupLayer(f, "eye", 2, 1, 4, 1);
  LeabraLayer* d = VisGroupLayer(f, "d", 2, 3, 4, 1);
  f.UsePrjnSpec<VisDisparityPrjnSpec>(f.AddLPrjn(d, eye));
  auto* ls = f.NewSpec<VisDisparityLayerSpec>();
  d->SetLayerSpec(ls);
  f.BuildAll();
  EXPECT_FALSE(ls->CheckConfig_Layer(d, true));   // one projection only
}

// Both eyes' connections, their order, every group's room and the weights, pinned by
// fingerprint from the pair-by-pair build, wrapped and clipped.
TEST(VisDisparityPrjn, BuildsTheConnectionsOfThePairByPairBuild) {
  for (auto c : std::vector<std::pair<bool, unsigned long long>>{{true, 0x484abe1bde5530c3ull}, {false, 0x2e682a1d79aa5d3bull}}) {
    SCOPED_TRACE(c.first ? "wrapped" : "clipped");
    DispNet t(24, c.first);
    const uint64_t got = prjn_fingerprint::Of(t.f.net);
    EXPECT_EQ(got, c.second) << std::hex << got;
  }
}

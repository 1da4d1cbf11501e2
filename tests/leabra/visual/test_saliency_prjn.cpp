// The saliency projection: feature aggregation (one sender, a convergence block, the
// reciprocal feedback), the full DoG window (fewer senders at the border, centre from the own
// feature, surround from the rest of its feature group), weights only with init_wts, the
// reciprocal DoG refused, and the filter rebuilt and scaled before weights after a load.

#include <cmath>

#include "SaliencyPrjnSpec.h"
#include "prjn_fingerprint.h"
#include "visual_fixture.h"

namespace {

struct SalNet {
  LeabraFixture f;
  LeabraLayer* v1 = nullptr;    // 6x6 positions, 8 features each
  LeabraLayer* sal = nullptr;   // a group per feature, each the V1 grid / convergence
  SaliencyPrjnSpec* ps = nullptr;
  SalNet(int conv, bool feat_only, bool recip = false, int sal_gx = 4, int sal_gy = 2, bool init_wts = true) {
    v1 = VisGroupLayer(f, "v1", 8, 1, 6, 6);
    sal = VisGroupLayer(f, "sal", 6 / conv, 6 / conv, sal_gx, sal_gy);
    Projection* p = recip ? f.AddLPrjn(v1, sal) : f.AddLPrjn(sal, v1);
    ps = f.UsePrjnSpec<SaliencyPrjnSpec>(p);
    ps->convergence = conv;
    ps->feat_only = feat_only;
    ps->reciprocal = recip;
    ps->init_wts = init_wts;
    f.BuildAll();
  }
  Unit* SalUnit(int g, int ux, int uy) { return sal->UnitAtUnGpIdx(uy * sal->un_geom.x + ux, g); }
};

}  // namespace

TEST(SaliencyPrjn, FeatureOnlyAggregatesTheGroupsFeature) {
  SalNet one(1, true);
  for (auto c : std::vector<std::vector<int>>{{0, 0, 0}, {5, 2, 3}, {7, 5, 5}}) {
    auto cons = SendersWts(one.f, one.SalUnit(c[0], c[1], c[2]), one.v1);
    ASSERT_EQ(cons.size(), 1u);
    EXPECT_EQ(cons.begin()->first, (SenderKey{c[1], c[2], c[0]}));
  }
  SalNet two(2, true);   // saliency groups of 3x3 over the 6x6 grid
  auto cons = SendersWts(two.f, two.SalUnit(6, 1, 2), two.v1);
  EXPECT_EQ(cons.size(), 4u);
  for (int x : {2, 3})
    for (int y : {4, 5}) EXPECT_EQ(cons.count({x, y, 6}), 1u);
}

TEST(SaliencyPrjn, ReciprocalFeedsEachFeatureBackFromItsSaliencyUnit) {
  SalNet t(1, true, true, 3, 2);   // 6 saliency groups: features 6 and 7 have none
  for (int x = 0; x < 6; x += 5)
    for (int k = 0; k < 8; ++k) {
      Unit* fu = t.v1->UnitAtUnGpIdx(k, 3 * 6 + x);
      auto cons = SendersWts(t.f, fu, t.sal);
      if (k >= 6) {
        EXPECT_TRUE(cons.empty());
        continue;
      }
      ASSERT_EQ(cons.size(), 1u);
      const taVector2i gp = t.sal->UnitGpPosFmIdx(k);
      EXPECT_EQ(cons.begin()->first, (SenderKey{gp.x, gp.y, 3 * 6 + x}));
    }
}

TEST(SaliencyPrjn, FullDoGCentreFromTheFeatureSurroundFromItsFeatureGroup) {
  SalNet t(1, false);
  EXPECT_EQ(t.ps->units_per_feat_gp, 4);
  const float_Matrix& nf = t.ps->dog_wts.net_filter;
  int idx;
  EXPECT_NEAR(taMath_float::vec_abs_max(nf.el, nf.size, idx), 1.0f, 1e-6f);
  // at the corner only the window's 4x4 quarter lies in the layer
  EXPECT_EQ(SendersWts(t.f, t.SalUnit(5, 0, 0), t.v1).size(), 4u * 4u * 8u);
  Unit* ru = t.SalUnit(5, 3, 3);   // feature 5: feature group 4..7
  EXPECT_EQ(ru->recv.FastEl(0)->alloc_size, 7 * 7 * 8);
  auto cons = SendersWts(t.f, ru, t.v1);
  EXPECT_EQ(cons.size(), 6u * 6u * 8u);
  int n_centre = 0, n_surr = 0;
  for (int gy = 0; gy < 6; ++gy)
    for (int gx = 0; gx < 6; ++gx) {
      const float v = nf.FastEl2d(gx - 3 + 3, gy - 3 + 3);
      for (int k = 0; k < 8; ++k) {
        const float w = cons.at({gx, gy, k});
        float want;
        if (v > 0) want = k == 5 ? v : 0.0f;
        else want = (k == 4 || k == 6 || k == 7) ? -v : 0.0f;
        EXPECT_NEAR(w, want, 1e-6f) << gx << "," << gy << " unit " << k;
      }
      if (v > 0) ++n_centre;
      else if (v < 0) ++n_surr;
    }
  EXPECT_GT(n_centre, 0);
  EXPECT_GT(n_surr, 0);
}

TEST(SaliencyPrjn, DoGWeightsOnlyWithInitWtsAndRebuiltAfterALoad) {
  SalNet t(1, false);
  Unit* ru = t.SalUnit(1, 2, 2);
  const auto want = SendersWts(t.f, ru, t.v1);
  t.ps->dog_wts.net_filter.SetGeom(0);   // not saved
  t.f.net->Init_Weights();
  EXPECT_EQ(SendersWts(t.f, ru, t.v1), want);
  t.ps->dog_wts.UpdateFilter();          // what a load renders: unscaled
  t.f.net->Init_Weights();
  EXPECT_EQ(SendersWts(t.f, ru, t.v1), want);
  SalNet off(1, false, false, 4, 2, false);
  auto rnd = SendersWts(off.f, off.SalUnit(1, 2, 2), off.v1);
  EXPECT_NE(rnd.at({2, 2, 0}), 0.0f);    // the connection spec's own value, not the DoG's 0
}

TEST(SaliencyPrjn, ReciprocalFullDoGIsRefused) {
  SalNet t(1, false, true);
  EXPECT_TRUE(SendersWts(t.f, t.v1->units.Leaf(0), t.sal).empty());
}

// The connections, their order, every group's room and the weights, pinned by fingerprint from
// the pair-by-pair build: the feature-only form, its reciprocal, and the full window at two
// convergences.
TEST(SaliencyPrjn, BuildsTheConnectionsOfThePairByPairBuild) {
  struct Case {
    int conv;
    bool feat_only, recip;
    unsigned long long want;
  };
  for (const Case& c : {Case{1, true, false, 0xa9c8f355c80fb43eull}, Case{2, true, true, 0x38d25fd0f0b5cdcbull},
                        Case{1, false, false, 0x065bf396c41963e3ull}, Case{2, false, false, 0xee201bec0fcc5253ull}}) {
    SCOPED_TRACE(testing::Message() << c.conv << " " << c.feat_only << " " << c.recip);
    SalNet t(c.conv, c.feat_only, c.recip);
    const uint64_t got = prjn_fingerprint::Of(t.f.net);
    EXPECT_EQ(got, c.want) << std::hex << got;
  }
}

// The cerebellar specs: the conjunctive granule projection's patches and weights, the granule
// unit's timer and learning window, and the Purkinje learning rule.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "CerebConj2PrjnSpec.h"
#include "CerebGranuleUnitSpec.h"
#include "CerebPfPcConSpec.h"
#include "taMsgSink.h"
#include "variants_fixture.h"

namespace {

// a granule layer of gx x gy groups of 3 x 3 units, an outer map and an inner map of 12 x 12
struct CerebNet : LeabraFixture {
  LeabraLayer* outer_map;
  LeabraLayer* inner_map;
  LeabraLayer* gran;
  CerebConj2PrjnSpec* ps;
  LeabraPrjn* outer;
  LeabraPrjn* inner;
  CerebNet(int gx, int gy) {
    outer_map = AddLayer("Outer", 12, 12);
    inner_map = AddLayer("Inner", 12, 12);
    gran = AddLayer("Granule", 3, 3);
    gran->gp_geom.x = gx;
    gran->gp_geom.y = gy;
    gran->SetNUnitGroups(gx * gy);
    gran->gp_geom.x = gx;
    gran->gp_geom.y = gy;
    gran->UpdateAfterEdit();
    outer = AddLPrjn(gran, outer_map);
    inner = AddLPrjn(gran, inner_map);
    ps = UsePrjnSpec<CerebConj2PrjnSpec>(outer);
    inner->spec.SetSpec(ps);
  }
  // sending coordinates of unit k of group g in the projection
  std::set<std::pair<int, int>> Patch(Projection* p, int g, int k) {
    Unit* ru = gran->UnitAtUnGpIdx(k, g);
    RecvCons* cg = ru->recv.FastEl(p->recv_idx);
    std::set<std::pair<int, int>> s;
    for (int i = 0; i < cg->size; ++i) {
      taVector2i pos(0, 0);
      p->from->UnitLogPos(cg->Un(i, net), pos);
      s.insert({pos.x, pos.y});
    }
    return s;
  }
  static std::set<std::pair<int, int>> Square(int x0, int y0, int w) {
    std::set<std::pair<int, int>> s;
    for (int y = y0; y < y0 + w; ++y)
      for (int x = x0; x < x0 + w; ++x) s.insert({x, y});
    return s;
  }
};

}  // namespace

TEST(CerebConj2Prjn, TargetGeometriesForTheDefaultPatch) {
  CerebConj2PrjnSpec ps;
  EXPECT_TRUE(ps.TrgRecvFmSend(12, 12));
  EXPECT_EQ(ps.trg_recv_geom.x, 3);
  EXPECT_EQ(ps.trg_recv_geom.y, 3);
  EXPECT_FALSE(ps.TrgRecvFmSend(13, 13));
  EXPECT_EQ(ps.trg_recv_geom.x, 3);
  EXPECT_EQ(ps.trg_send_geom.x, 12);
  EXPECT_EQ(ps.trg_send_geom.y, 12);
  EXPECT_TRUE(ps.TrgSendFmRecv(3, 3));
  EXPECT_EQ(ps.trg_send_geom.x, 12);
  ps.wrap = true;
  EXPECT_TRUE(ps.TrgRecvFmSend(12, 12));
  EXPECT_EQ(ps.trg_recv_geom.x, 4);
}

TEST(CerebConj2Prjn, OuterPatchFollowsTheGroupInnerPatchTheUnit) {
  {
    CerebNet f(3, 3);
    f.BuildAll();
    // outer: every unit of group (2, 2) sees 6..11 of the outer map
    for (int k : {0, 4, 8}) EXPECT_EQ(f.Patch(f.outer, 8, k), CerebNet::Square(6, 6, 6)) << k;
    EXPECT_EQ(f.Patch(f.outer, 0, 5), CerebNet::Square(0, 0, 6));
    // inner: unit (1, 2) of any group sees the inner map from (3, 6)
    for (int g : {0, 4, 8}) EXPECT_EQ(f.Patch(f.inner, g, 7), CerebNet::Square(3, 6, 6)) << g;
    // gaussian weights, centre 2.5: centre cells exp(-0.25), corners exp(-6.25)
    RecvCons* cg = f.gran->units.Leaf(0)->recv.FastEl(f.outer->recv_idx);
    ASSERT_EQ(cg->size, 36);
    EXPECT_NEAR(cg->Cn(14, BaseCons::WT, f.net), std::exp(-0.25f), 1e-6f);
    EXPECT_NEAR(cg->Cn(21, BaseCons::WT, f.net), std::exp(-0.25f), 1e-6f);
    EXPECT_NEAR(cg->Cn(0, BaseCons::WT, f.net), std::exp(-6.25f), 1e-7f);
    EXPECT_NEAR(cg->Cn(35, BaseCons::WT, f.net), std::exp(-6.25f), 1e-7f);
  }
  {
    // a 4 x 4 group layout would run past the map: group (3, 3) is moved back to (6, 6)
    CerebNet f(4, 4);
    f.BuildAll();
    EXPECT_EQ(f.Patch(f.outer, 15, 0), CerebNet::Square(6, 6, 6));
  }
}

TEST(CerebConj2Prjn, ZeroGaussianWidthPutsTheWholeWeightOnTheCentreCell) {
  // an odd patch has a cell at its centre, where a zero width would give 0 / 0
  CerebNet f(2, 2);
  f.ps->rf_width.Set(5, 5);
  f.ps->gauss_sigma = 0.0f;
  f.BuildAll();
  RecvCons* cg = f.gran->units.Leaf(0)->recv.FastEl(f.outer->recv_idx);
  ASSERT_EQ(cg->size, 25);
  for (int i = 0; i < cg->size; ++i) EXPECT_EQ(cg->Cn(i, BaseCons::WT, f.net), i == 12 ? 1.0f : 0.0f) << i;
}

TEST(CerebConj2Prjn, ReceiverWithoutGroupsIsWarnedAndLeftUnconnected) {
  LeabraFixture f;
  LeabraLayer* map = f.AddLayer("Map", 12, 12);
  LeabraLayer* flat = f.AddLayer("Flat", 3, 3);
  LeabraPrjn* p = f.AddLPrjn(flat, map);
  f.UsePrjnSpec<CerebConj2PrjnSpec>(p);
  taMsgCapture cap;
  f.BuildAll();
  EXPECT_TRUE(cap.Contains("requires recv layer to have unit groups!"));
  for (int i = 0; i < flat->units.leaves; ++i) EXPECT_EQ(flat->units.Leaf(i)->recv.FastEl(0)->size, 0);
}

TEST(CerebGranule, TimerHoldsTheEarlyPeakAndOpensTheLearningWindowLater) {
  LeabraFixture f;
  LeabraLayer* g = f.AddLayer("Granule", 2);
  auto* us = f.NewSpec<CerebGranuleUnitSpec>();
  g->SetUnitSpec(us);
  f.BuildAll();
  LeabraUnit* u = f.U(g, 0);
  LeabraUnit* quiet = f.U(g, 1);
  auto step = [&](LeabraUnit* x, float act) {
    x->act = act;
    us->Compute_GranLearnAct(x, f.net);
  };
  step(u, 0.4f);
  EXPECT_EQ(u->net_ctxt, 0.0f) << "below the threshold nothing starts";
  step(u, 0.6f);   // crossing: timer 1
  EXPECT_EQ(u->net_ctxt, 1.0f);
  float peak = 0.6f;
  for (int t = 2; t <= 95; ++t) {
    const float act = t == 5 ? 0.9f : 0.3f;
    step(u, act);
    if (t < 10) peak = std::max(peak, act);
    const bool window = t >= 60 && t <= 90;
    if (t <= 90) {
      EXPECT_EQ(u->net_ctxt, (float)t);
      EXPECT_FLOAT_EQ(u->act_lrn, window ? peak : 0.0f) << "timer " << t;
    } else if (t == 91) {
      EXPECT_EQ(u->net_ctxt, 0.0f) << "idle again";
      EXPECT_EQ(u->act_ctxt, 0.0f);
    }
    step(quiet, 0.3f);
    EXPECT_EQ(quiet->act_lrn, 0.0f);
  }
  EXPECT_FLOAT_EQ(peak, 0.9f);
  // the silenced stretch: net input forced to 0 after the inhibition start
  u->net_ctxt = 11.0f;
  u->net = 0.7f;
  us->Compute_NetinInteg(u, f.net, -1);
  EXPECT_EQ(u->net, 0.0f);
  EXPECT_EQ(u->i_thr, 0.0f);
}

TEST(CerebGranule, ScriptCallsWithNullObjectsAreRefused) {
  CerebGranuleUnitSpec us;
  CerebConj2PrjnSpec ps;
  taMsgCapture cap;
  us.Compute_GranLearnAct(nullptr, nullptr);
  EXPECT_EQ(cap.errors(), 1);
  ps.Connect_Inner(nullptr);   // nothing to connect, as for a projection without a sender
  ps.Connect_Outer(nullptr);
}

TEST(CerebPfPc, ErrorShrinksAndNoErrorGrowsTheWindowedGranuleWeights) {
  VariantNet f(1, 2, 2, 2);
  auto* cs = f.UseConSpec<CerebPfPcConSpec>(f.out_hid);
  EXPECT_FALSE(cs->wt_sig.dwt_norm);
  EXPECT_EQ(cs->stable_mix.stable_pct, 0.0f);
  f.BuildAll();
  LeabraUnit* su = f.U(f.hid, 0);
  auto* sg = VariantNet::SendGp(f.hid, 0);
  ASSERT_EQ(sg->size, 2);
  LeabraUnit* ok = static_cast<LeabraUnit*>(sg->Un(0, f.net));
  LeabraUnit* err = static_cast<LeabraUnit*>(sg->Un(1, f.net));
  ok->targ = 0.0f;
  err->targ = 1.0f;
  err->act_eq = 0.5f;
  const float lr = cs->cur_lrate;
  for (LeabraConSpec::LearnRule rule : {LeabraConSpec::LEABRA_CHL, LeabraConSpec::CTLEABRA_XCAL,
                                        LeabraConSpec::CTLEABRA_CAL}) {
    cs->learn_rule = rule;
    for (float a : {0.0f, 0.8f}) {
      su->act_lrn = a;
      sg->OwnCn(0, LeabraConSpec::DWT) = sg->OwnCn(1, LeabraConSpec::DWT) = 0.0f;
      cs->Compute_Leabra_dWt(sg, su, f.net);
      EXPECT_FLOAT_EQ(sg->OwnCn(0, LeabraConSpec::DWT), cs->nerr_lrate * lr * a) << rule;
      EXPECT_FLOAT_EQ(sg->OwnCn(1, LeabraConSpec::DWT), -lr * a * 0.5f) << rule;
    }
  }
}

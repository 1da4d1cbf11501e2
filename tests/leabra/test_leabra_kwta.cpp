// k-winners-take-all and the sharing of inhibition: target k, the partition by threshold and
// its repair, tie breaking, unit groups and layer groups, hard clamping and adaptation.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "LeabraLayerSpec.h"
#include "LeabraUnGpData.h"
#include "leabra_fixture.h"

namespace {

struct KwtaNet {
  LeabraFixture f;
  LeabraLayer* lay = nullptr;
  LeabraLayerSpec* ls = nullptr;

  // one layer of n units (or gps unit groups of n units each)
  explicit KwtaNet(int n, int gps = 0) {
    Layer* l = f.net->layers.New(1, LeabraLayer::StatTypeDef());
    l->SetName("k");
    l->un_geom.x = n;
    l->un_geom.y = 1;
    if (gps > 0) {
      l->unit_groups = true;
      l->gp_geom.x = gps;
      l->gp_geom.y = 1;
    }
    l->UpdateAfterEdit();
    f.BuildAll();
    lay = static_cast<LeabraLayer*>(l);
    ls = lay->GetLeabraLayerSpec();
    ls->inhib.min_i = 0.0f;
  }
  LeabraUnit* U(int i) { return LeabraFixture::U(lay, i); }
  void SetThr(const std::vector<float>& t) {
    for (size_t i = 0; i < t.size(); ++i) U((int)i)->i_thr = t[i];
  }
  void UseK(LeabraInhibSpec::InhibType type, int k) {
    ls->inhib.type = type;
    ls->kwta.k_from = KWTASpec::USE_K;
    ls->kwta.k = k;
    ls->Compute_Active_K(lay, f.net);
  }
  // the units of the ACTIVE row (layer-wide), by position in the layer
  std::vector<int> Winners() {
    std::vector<int> w;
    KwtaSortBuff* a = lay->SortBuff(Layer::ACC_LAY, KwtaSortBuff_List::ACTIVE);
    for (int j = 0; j < a->Size(0); ++j) {
      for (int i = 0; i < lay->units.leaves; ++i)
        if (a->Un(j, 0) == U(i)) w.push_back(i);
    }
    std::sort(w.begin(), w.end());
    return w;
  }
};

}  // namespace

TEST(LeabraKwta, TargetKByRuleAndInhibitionType) {
  struct Case {
    LeabraInhibSpec::InhibType type;
    KWTASpec::K_From from;
    int k;
    float pct;
    int flags;                // layer input flags
    std::vector<float> ext;   // unit inputs (EXT)
    int want_k;
  };
  const std::vector<Case> cases = {
      {LeabraInhibSpec::KWTA_INHIB, KWTASpec::USE_K, 10, 0, 0, {}, 9},       // room for the (k+1)-th
      {LeabraInhibSpec::KWTA_AVG_INHIB, KWTASpec::USE_K, 10, 0, 0, {}, 10},
      {LeabraInhibSpec::KWTA_INHIB, KWTASpec::USE_PCT, 0, 0.25f, 0, {}, 2},   // 2.5 truncated
      {LeabraInhibSpec::KWTA_INHIB, KWTASpec::USE_K, 0, 0, 0, {}, 1},        // at least one
      {LeabraInhibSpec::KWTA_INHIB, KWTASpec::USE_PAT_K, 4, 0, 0, {}, 4},    // no input: k
      {LeabraInhibSpec::KWTA_INHIB, KWTASpec::USE_PAT_K, 4, 0, Unit::EXT, {1, 0.6f, 0.1f, 0.5f}, 3},
      {LeabraInhibSpec::KWTA_INHIB, KWTASpec::USE_PAT_K, 4, 0, Unit::EXT, {0, 0, 0.2f}, 1},
  };
  for (const Case& c : cases) {
    KwtaNet k(10);
    k.ls->inhib.type = c.type;
    k.ls->kwta.k_from = c.from;
    k.ls->kwta.k = c.k;
    k.ls->kwta.pct = c.pct;
    k.ls->kwta.pat_q = 0.5f;
    k.lay->ext_flag = (Unit::ExtType)c.flags;
    for (size_t i = 0; i < c.ext.size(); ++i) {
      k.U((int)i)->ext = c.ext[i];
      k.U((int)i)->ext_flag = Unit::EXT;
    }
    k.ls->Compute_Active_K(k.lay, k.f.net);
    EXPECT_EQ(k.lay->kwta.k, c.want_k) << "from " << c.from << " type " << c.type;
    EXPECT_FLOAT_EQ(k.lay->kwta.pct, c.want_k / 10.0f);
  }
}

TEST(LeabraKwta, InhibitionBetweenKthAndNextThresholds) {
  KwtaNet k(4);
  k.SetThr({0.5f, 0.9f, 0.4f, 0.8f});   // out of order: the partition finds them
  k.UseK(LeabraInhibSpec::KWTA_INHIB, 2);
  k.ls->inhib.kwta_pt = 0.25f;
  k.ls->Compute_Inhib(k.lay, k.f.net);
  EXPECT_FLOAT_EQ(k.lay->kwta.k_ithr, 0.8f);
  EXPECT_FLOAT_EQ(k.lay->kwta.k1_ithr, 0.5f);
  EXPECT_FLOAT_EQ(k.lay->i_val.kwta, 0.575f);
  EXPECT_FLOAT_EQ(k.lay->i_val.g_i, 0.575f);
  EXPECT_EQ(k.Winners(), (std::vector<int>{0, 1, 3}));   // the k+1 highest
  // min_i floors the result
  k.ls->inhib.min_i = 0.7f;
  k.ls->Compute_Inhib(k.lay, k.f.net);
  EXPECT_FLOAT_EQ(k.lay->i_val.g_i, 0.7f);

  KwtaNet a(4);
  a.SetThr({0.5f, 0.9f, 0.4f, 0.8f});
  a.UseK(LeabraInhibSpec::KWTA_AVG_INHIB, 2);
  a.ls->inhib.kwta_pt = 0.5f;
  a.ls->Compute_Inhib(a.lay, a.f.net);
  EXPECT_FLOAT_EQ(a.lay->kwta.k_ithr, 0.85f);
  EXPECT_FLOAT_EQ(a.lay->kwta.k1_ithr, 0.45f);
  EXPECT_FLOAT_EQ(a.lay->i_val.kwta, 0.65f);
  // with kWTA-point adaptation the record's own point is used
  a.ls->adapt_i.type = AdaptISpec::KWTA_PT;
  a.lay->adapt_i.i_kwta_pt = 0.25f;
  a.ls->Compute_Inhib(a.lay, a.f.net);
  EXPECT_FLOAT_EQ(a.lay->i_val.kwta, 0.45f + 0.25f * 0.4f);
}

TEST(LeabraKwta, TieBreakLowersNextThresholdAndRaisesLoserInhibition) {
  KwtaNet k(3);
  k.SetThr({1.5f, 1.45f, 1.0f});
  k.UseK(LeabraInhibSpec::KWTA_INHIB, 1);   // k-th 1.5, (k+1)-th 1.45
  k.ls->tie_brk.on = true;
  k.ls->tie_brk.k_thr = 1.0f;
  k.ls->tie_brk.diff_thr = 0.2f;
  k.ls->tie_brk.thr_gain = 0.005f;
  k.ls->tie_brk.loser_gain = 1.0f;
  k.ls->inhib.kwta_pt = 0.5f;
  k.ls->Compute_Inhib(k.lay, k.f.net);
  const KWTAVals& kv = k.lay->kwta;
  EXPECT_EQ(kv.tie_brk, 1);
  EXPECT_NEAR(kv.ithr_diff, 1.0 / 30.0, 1e-6);   // (1.5 - 1.45) / 1.5, in float
  EXPECT_NEAR(kv.tie_brk_gain, 5.0 / 6.0, 1e-5);
  const double k1 = 1.45 * (1.0 - 0.005 * 5.0 / 6.0);
  EXPECT_NEAR(kv.k1_ithr, k1, 1e-5);
  const double g = k1 + 0.5 * (1.5 - k1);
  EXPECT_NEAR(k.lay->i_val.g_i, g, 1e-5);
  k.ls->Compute_ApplyInhib(k.lay, k.f.net);
  EXPECT_NEAR(k.U(0)->gc.i, g, 1e-5);                         // the winner
  EXPECT_NEAR(k.U(1)->gc.i, g * (1.0 + 5.0 / 6.0), 1e-5);     // below the cut-off
  // no tie when the thresholds are far apart: the gains stay, tie_brk clears
  k.SetThr({1.5f, 0.5f, 0.2f});
  k.ls->Compute_Inhib(k.lay, k.f.net);
  EXPECT_EQ(k.lay->kwta.tie_brk, 0);
  EXPECT_FLOAT_EQ(k.lay->kwta.k1_ithr, 0.5f);
}

TEST(LeabraKwta, PartitionIsStableUnderTiesAndRepairedWhenThresholdsChange) {
  KwtaNet k(6);
  k.SetThr({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
  k.UseK(LeabraInhibSpec::KWTA_INHIB, 2);
  k.ls->Compute_Inhib(k.lay, k.f.net);
  const std::vector<int> first = k.Winners();
  EXPECT_EQ(first, (std::vector<int>{0, 1, 2}));   // equals never displace a winner
  for (int c = 0; c < 3; ++c) {
    k.ls->Compute_Inhib(k.lay, k.f.net);
    EXPECT_EQ(k.Winners(), first);
  }
  // repaired in one pass over the losers: unit 3 displaces the fallen unit 1, then the
  // risen unit 5 displaces the first of the equal lowest winners
  k.U(5)->i_thr = 0.9f;
  k.U(1)->i_thr = 0.3f;
  k.ls->Compute_Inhib(k.lay, k.f.net);
  EXPECT_EQ(k.Winners(), (std::vector<int>{2, 3, 5}));
  EXPECT_FLOAT_EQ(k.lay->kwta.k_ithr, 0.5f);
  EXPECT_FLOAT_EQ(k.lay->kwta.k1_ithr, 0.5f);
}

// the partition kept from the last cycle must follow lesions made since: a lesioned winner
// leaves the rows and a restored unit competes again
TEST(LeabraKwta, ReusedPartitionFollowsLesionsMadeSince) {
  KwtaNet k(5);
  k.SetThr({0.9f, 0.8f, 0.7f, 0.2f, 0.1f});
  k.UseK(LeabraInhibSpec::KWTA_INHIB, 2);
  k.ls->Compute_Inhib(k.lay, k.f.net);
  EXPECT_EQ(k.Winners(), (std::vector<int>{0, 1, 2}));
  k.U(0)->SetUnitFlag(Unit::LESIONED);
  k.ls->Compute_Inhib(k.lay, k.f.net);
  EXPECT_EQ(k.Winners(), (std::vector<int>{1, 2, 3}));
  EXPECT_FLOAT_EQ(k.lay->kwta.k_ithr, 0.7f);
  EXPECT_FLOAT_EQ(k.lay->kwta.k1_ithr, 0.2f);
  k.U(0)->ClearUnitFlag(Unit::LESIONED);
  k.ls->Compute_Inhib(k.lay, k.f.net);
  EXPECT_EQ(k.Winners(), (std::vector<int>{0, 1, 2}));
  EXPECT_FLOAT_EQ(k.lay->kwta.k1_ithr, 0.7f);
}

TEST(LeabraKwta, LesionedUnitsInsideTheFirstWindowStillLeaveKPlusOneWinners) {
  KwtaNet k(5);
  k.U(0)->SetUnitFlag(Unit::LESIONED);
  k.U(2)->SetUnitFlag(Unit::LESIONED);
  k.SetThr({5.0f, 0.4f, 5.0f, 0.6f, 0.5f});   // the lesioned ones would win
  k.UseK(LeabraInhibSpec::KWTA_INHIB, 2);
  k.ls->Compute_Inhib(k.lay, k.f.net);
  EXPECT_EQ(k.Winners(), (std::vector<int>{1, 3, 4}));
  EXPECT_FLOAT_EQ(k.lay->kwta.k_ithr, 0.5f);
  EXPECT_FLOAT_EQ(k.lay->kwta.k1_ithr, 0.4f);
  // too few live units: fewer than two winners falls back to the kWTA point
  for (int i : {1, 3}) k.U(i)->SetUnitFlag(Unit::LESIONED);
  k.ls->inhib.kwta_pt = 0.3f;
  k.ls->Compute_Inhib(k.lay, k.f.net);
  EXPECT_FLOAT_EQ(k.lay->i_val.g_i, 0.3f);
  // so does a group of one unit
  KwtaNet one(1);
  one.UseK(LeabraInhibSpec::KWTA_AVG_INHIB, 1);
  one.ls->inhib.kwta_pt = 0.35f;
  one.ls->Compute_Inhib(one.lay, one.f.net);
  EXPECT_FLOAT_EQ(one.lay->i_val.g_i, 0.35f);
}

TEST(LeabraKwta, UnitGroupsComputeTheirOwnKAndShareWithTheLayer) {
  KwtaNet k(2, 2);   // two groups of two units
  k.ls->inhib_group = LeabraLayerSpec::UNIT_GROUPS;
  k.ls->inhib.type = LeabraInhibSpec::KWTA_INHIB;
  k.ls->inhib.kwta_pt = 0.5f;
  k.ls->gp_kwta.k_from = KWTASpec::USE_K;
  k.ls->gp_kwta.k = 1;
  k.ls->unit_gp_inhib.on = true;
  k.ls->unit_gp_inhib.gp_g = 0.5f;
  k.ls->Compute_Active_K(k.lay, k.f.net);
  EXPECT_EQ(k.lay->UnGpData(0)->kwta.k, 1);
  EXPECT_EQ(k.lay->kwta.k, 2);   // the groups' sum
  EXPECT_FLOAT_EQ(k.lay->kwta.pct, 0.5f);
  k.SetThr({0.5f, 0.3f, 1.2f, 0.8f});   // groups at 0.4 and 1.0
  k.ls->Compute_Inhib(k.lay, k.f.net);
  LeabraUnGpData* g0 = k.lay->UnGpData(0);
  LeabraUnGpData* g1 = k.lay->UnGpData(1);
  EXPECT_FLOAT_EQ(g0->i_val.g_i_orig, 0.4f);
  EXPECT_FLOAT_EQ(k.lay->i_val.g_i, 0.5f);
  EXPECT_FLOAT_EQ(g0->i_val.gp_g_i, 0.5f);
  EXPECT_FLOAT_EQ(g1->i_val.gp_g_i, 0.5f);
  EXPECT_FLOAT_EQ(g0->i_val.g_i, 0.5f);
  EXPECT_FLOAT_EQ(g1->i_val.g_i, 1.0f);
  k.ls->Compute_ApplyInhib(k.lay, k.f.net);
  EXPECT_FLOAT_EQ(k.U(1)->gc.i, 0.5f);
  EXPECT_FLOAT_EQ(k.U(3)->gc.i, 1.0f);
  // groups get the layer's value under ENTIRE_LAYER, the larger of the two under LAY_AND_GPS
  k.ls->inhib_group = LeabraLayerSpec::ENTIRE_LAYER;
  k.ls->Compute_Active_K(k.lay, k.f.net);
  k.ls->Compute_Inhib(k.lay, k.f.net);
  EXPECT_FLOAT_EQ(g1->i_val.g_i, k.lay->i_val.g_i);
  k.ls->inhib_group = LeabraLayerSpec::LAY_AND_GPS;
  k.ls->Compute_Active_K(k.lay, k.f.net);
  k.ls->Compute_Inhib(k.lay, k.f.net);
  EXPECT_FLOAT_EQ(g0->i_val.g_i, std::max(0.4f, k.lay->i_val.g_i));
  EXPECT_FLOAT_EQ(g1->i_val.g_i, std::max(1.0f, k.lay->i_val.g_i));
}

// unit-group inhibition on a layer without unit groups still inhibits it as one group
TEST(LeabraKwta, UnitGroupInhibitionWithoutGroupsInhibitsTheLayer) {
  KwtaNet k(4);
  k.ls->inhib_group = LeabraLayerSpec::UNIT_GROUPS;
  k.SetThr({0.5f, 0.9f, 0.4f, 0.8f});
  k.UseK(LeabraInhibSpec::KWTA_INHIB, 2);
  EXPECT_EQ(k.lay->kwta.k, 2);
  k.ls->inhib.kwta_pt = 0.25f;
  k.ls->Compute_Inhib(k.lay, k.f.net);
  EXPECT_FLOAT_EQ(k.lay->i_val.g_i, 0.575f);
}

TEST(LeabraKwta, LayersOfAFirstLevelGroupPoolTheirInhibition) {
  LeabraFixture f;
  Layer_Group* lg = static_cast<Layer_Group*>(f.net->layers.NewGp(1));
  auto add = [&](taGroup<Layer>& grp, const char* nm) {
    Layer* l = grp.New(1, LeabraLayer::StatTypeDef());
    l->SetName(nm);
    l->un_geom.x = 3;
    l->un_geom.y = 1;
    l->UpdateAfterEdit();
    return static_cast<LeabraLayer*>(l);
  };
  LeabraLayer* a = add(*lg, "a");
  LeabraLayer* b = add(*lg, "b");
  LeabraLayer* top = add(f.net->layers, "top");
  f.BuildAll();
  LeabraLayerSpec* ls = f.NewSpec<LeabraLayerSpec>();
  for (LeabraLayer* l : {a, b, top}) l->SetLayerSpec(ls);
  ls->inhib.type = LeabraInhibSpec::KWTA_INHIB;
  ls->inhib.kwta_pt = 0.5f;
  ls->inhib.min_i = 0.0f;
  ls->kwta.k_from = KWTASpec::USE_K;
  ls->kwta.k = 1;
  ls->lay_gp_inhib.on = true;
  ls->lay_gp_inhib.gp_g = 0.5f;
  f.net->ct_sin_i.burst_i = f.net->ct_sin_i.trough_i = 0.0f;
  f.net->ct_fin_i.inhib_i = 0.0f;
  const float ta[] = {2.0f, 1.0f, 0.0f}, tb[] = {0.4f, 0.2f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    f.U(a, i)->i_thr = ta[i];
    f.U(b, i)->i_thr = tb[i];
    f.U(top, i)->i_thr = ta[i];
  }
  f.net->Compute_Active_K();
  f.net->Compute_Inhib();
  EXPECT_FLOAT_EQ(a->i_val.g_i_orig, 1.5f);
  EXPECT_FLOAT_EQ(b->i_val.g_i_orig, 0.3f);
  EXPECT_FLOAT_EQ(a->i_val.g_i, 1.5f);
  EXPECT_FLOAT_EQ(b->i_val.gp_g_i, 0.75f);   // the largest share in the group
  EXPECT_FLOAT_EQ(b->i_val.g_i, 0.75f);
  EXPECT_FLOAT_EQ(top->i_val.g_i, 1.5f);     // layers of the top level are not pooled
  EXPECT_FLOAT_EQ(top->i_val.gp_g_i, 0.0f);
  // a lesioned layer takes no part
  a->SetLayerFlag(Layer::LESIONED);
  f.net->Compute_Inhib();
  EXPECT_FLOAT_EQ(b->i_val.g_i, 0.3f);
}

TEST(LeabraKwta, HardClampedLayerKeepsItsInhibitionThroughTheCycles) {
  KwtaNet k(4);
  k.UseK(LeabraInhibSpec::KWTA_INHIB, 2);
  k.lay->hard_clamped = true;
  k.lay->Inhib_SetVals(0.25f);
  k.SetThr({3, 2, 1, 0});
  k.f.net->cycle = 0;
  for (int c = 0; c < 3; ++c) {
    k.f.net->Compute_NetinStats();
    k.f.net->Compute_Inhib();
    k.f.net->Compute_ApplyInhib();
  }
  EXPECT_FLOAT_EQ(k.lay->i_val.g_i, 0.25f);
  EXPECT_FLOAT_EQ(k.lay->netin.avg, 0.0f);
}

TEST(LeabraKwta, ContinuousTimeModulationOfTheComputedInhibition) {
  KwtaNet k(4);
  k.SetThr({0.5f, 0.9f, 0.4f, 0.8f});
  k.UseK(LeabraInhibSpec::KWTA_INHIB, 2);
  k.ls->inhib.kwta_pt = 0.25f;
  LeabraNetwork* net = k.f.net;
  net->ct_time.minus = 50;
  net->ct_time.plus = 20;
  net->ct_time.inhib = 10;
  net->ct_time.UpdateAfterEdit();
  net->ct_fin_i.start = 2;
  net->ct_fin_i.end = 6;
  net->ct_fin_i.inhib_i = 0.2f;
  net->ct_sin_i.burst_i = 0.0f;
  net->ct_sin_i.trough_i = 0.0f;
  struct Case {
    LeabraNetwork::LearnRule rule;
    int ct_cycle;
    float mod;
  };
  const Case cases[] = {
      {LeabraNetwork::CTLEABRA_XCAL, 10, 0.0f},   // before the final phase
      {LeabraNetwork::CTLEABRA_XCAL, 74, 0.1f},   // half-way up the ramp
      {LeabraNetwork::CTLEABRA_XCAL, 79, 0.2f},
      {LeabraNetwork::LEABRA_CHL, 79, 0.0f},      // never under contrastive Hebbian learning
  };
  for (const Case& c : cases) {
    net->learn_rule = c.rule;
    net->ct_cycle = c.ct_cycle;
    k.ls->Compute_Inhib(k.lay, net);
    EXPECT_FLOAT_EQ(k.lay->i_val.g_i, 0.575f * (1.0f + c.mod)) << c.ct_cycle;
    EXPECT_FLOAT_EQ(k.lay->i_val.g_i_orig, 0.575f);
  }
}

TEST(LeabraKwta, AdaptationOfTheKwtaPointAndTheInhibitoryConductance) {
  KwtaNet k(4);
  k.UseK(LeabraInhibSpec::KWTA_AVG_INHIB, 1);   // pct 0.25
  AdaptISpec& ai = k.ls->adapt_i;
  ai.a_dt = 1.0f;
  ai.p_dt = 0.5f;
  ai.tol = 0.02f;
  ai.mx_d = 0.1f;
  k.ls->inhib.kwta_pt = 0.5f;
  k.lay->adapt_i.i_kwta_pt = 0.5f;
  k.lay->acts_m.avg = 0.5f;   // too active: the point moves up toward 0.6
  k.ls->AdaptKWTAPt(k.lay, k.f.net);
  EXPECT_FLOAT_EQ(k.lay->adapt_i.avg_avg, 0.5f);
  EXPECT_FLOAT_EQ(k.lay->adapt_i.i_kwta_pt, 0.55f);
  k.lay->acts_m.avg = 0.26f;   // within tolerance: no change
  k.ls->AdaptKWTAPt(k.lay, k.f.net);
  EXPECT_FLOAT_EQ(k.lay->adapt_i.i_kwta_pt, 0.55f);
  k.lay->ext_flag = Unit::EXT;   // input layers do not adapt
  k.lay->acts_m.avg = 0.0f;
  k.ls->AdaptKWTAPt(k.lay, k.f.net);
  EXPECT_FLOAT_EQ(k.lay->adapt_i.avg_avg, 0.26f);

  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(k.lay->unit_spec.SPtr());
  ai.type = AdaptISpec::G_BAR_IL;
  ai.l = 0.2f;
  k.lay->adapt_i.g_bar_i = us->g_bar.i;
  k.lay->adapt_i.g_bar_l = us->g_bar.l;
  k.lay->acts.avg = 0.15f;   // d = 0.1: less inhibition, less leak
  k.ls->AdaptGBarI(k.lay, k.f.net);
  EXPECT_FLOAT_EQ(k.lay->adapt_i.g_bar_i, us->g_bar.i - 0.8f * 0.5f * 0.1f);
  EXPECT_FLOAT_EQ(k.lay->adapt_i.g_bar_l, std::max(0.9f * us->g_bar.l, us->g_bar.l - 0.2f * 0.5f * 0.1f));
  for (int i = 0; i < 50; ++i) k.ls->AdaptGBarI(k.lay, k.f.net);
  EXPECT_FLOAT_EQ(k.lay->adapt_i.g_bar_i, 0.9f * us->g_bar.i);   // limited to mx_d
  // the units' conductance uses the layer's adapted values
  LeabraUnit* u = k.U(0);
  u->gc.i = 1.0f;
  us->Compute_Conduct(u, k.f.net);
  EXPECT_FLOAT_EQ(u->gc.i, k.lay->adapt_i.g_bar_i);
  EXPECT_FLOAT_EQ(u->gc.l, k.lay->adapt_i.g_bar_l);
}

// sort buffers shaped smaller than the layer (its units changed without a rebuild) are
// reshaped, never written past their end
TEST(LeabraKwta, UndersizedSortBuffersAreReshaped) {
  KwtaNet k(5);
  k.lay->lay_kbuffs.AllocAllBuffs(2, 1);
  k.SetThr({0.9f, 0.8f, 0.7f, 0.2f, 0.1f});
  k.UseK(LeabraInhibSpec::KWTA_INHIB, 2);
  k.ls->Compute_Inhib(k.lay, k.f.net);
  EXPECT_EQ(k.Winners(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(k.lay->SortBuff(Layer::ACC_LAY, KwtaSortBuff_List::INACT)->Size(0), 2);
}

// The layer spec's phase steps and statistics and the network's trial and epoch statistics:
// hard clamping by phase, phase bookkeeping by phase order, k-positive noise, group averages
// from a start index, output names, errors and cosines, net-input targets, the configuration
// check, and the epoch sums of the network.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "LeabraLayerSpec.h"
#include "LeabraUnGpData.h"
#include "leabra_fixture.h"

namespace {

LeabraLayer* GroupLayer(LeabraFixture& f, const char* nm, int per_x, int gps) {
  Layer* l = f.net->layers.New(1, LeabraLayer::StatTypeDef());
  l->SetName(nm);
  l->un_geom.x = per_x;
  l->un_geom.y = 1;
  l->unit_groups = true;
  l->gp_geom.x = gps;
  l->gp_geom.y = 1;
  l->UpdateAfterEdit();
  return static_cast<LeabraLayer*>(l);
}

struct StartAtOne : LeabraLayerSpec {
  int LayerStatsStartUnitIdx() override { return 1; }
};

void SetActs(LeabraLayer* lay, float LeabraUnit::*m, const std::vector<float>& v) {
  for (size_t i = 0; i < v.size(); ++i) LeabraFixture::U(lay, (int)i)->*m = v[i];
}

}  // namespace

TEST(LeabraLayerSteps, LearnRuleSetsPhaseDecay) {
  LeabraFixture f;
  LeabraLayer* l = f.AddLayer("l", 2);
  f.BuildAll();
  LeabraLayerSpec* ls = l->GetLeabraLayerSpec();
  ls->decay.phase = 0.5f;
  ls->decay.phase2 = 0.3f;
  f.net->learn_rule = LeabraNetwork::LEABRA_CHL;
  ls->SetLearnRule(l, f.net);
  EXPECT_FLOAT_EQ(ls->decay.phase, 1.0f);
  EXPECT_FLOAT_EQ(ls->decay.phase2, 0.3f);
  f.net->learn_rule = LeabraNetwork::CTLEABRA_XCAL;
  ls->SetLearnRule(l, f.net);
  EXPECT_FLOAT_EQ(ls->decay.phase, 0.0f);
  EXPECT_FLOAT_EQ(ls->decay.phase2, 0.0f);
}

TEST(LeabraLayerSteps, TargetLayerIsHardClampedOnlyInThePlusPhase) {
  LeabraFixture f;
  LeabraLayer* out = f.AddLayer("out", 3);
  f.BuildAll();
  LeabraLayerSpec* ls = out->GetLeabraLayerSpec();
  ls->inhib.kwta_pt = 0.3f;
  LeabraNetwork* net = f.net;
  net->phase_order = LeabraNetwork::MINUS_PLUS;
  net->train_mode = Network::TRAIN;
  net->Trial_Init();
  LeabraFixture::SetTarget(out, {1, 0, 1});
  net->Settle_Init();
  EXPECT_FALSE(out->hard_clamped);
  EXPECT_FLOAT_EQ(LeabraFixture::U(out, 0)->ext, 0.0f);   // targets are not input in the minus phase
  net->phase_no = 1;
  net->Trial_UpdatePhase();
  ASSERT_EQ(net->phase, LeabraNetwork::PLUS_PHASE);
  net->Settle_Init();
  EXPECT_TRUE(out->hard_clamped);
  EXPECT_TRUE(out->HasExtFlag(Unit::EXT));
  EXPECT_FLOAT_EQ(out->i_val.g_i, 0.3f);
  EXPECT_FLOAT_EQ(LeabraFixture::U(out, 0)->act, 0.95f);
  EXPECT_FLOAT_EQ(LeabraFixture::U(out, 1)->act, 0.0f);

  // targets scaled to the minus-phase maximum plus a margin, with a floor
  ls->clamp.max_plus = true;
  ls->clamp.plus = 0.01f;
  ls->clamp.min_clamp = 0.5f;
  for (float mx : {0.3f, 0.8f}) {
    for (int i = 0; i < 3; ++i) LeabraFixture::U(out, i)->ext = 1.0f;
    out->acts_m.max = mx;
    ls->Compute_HardClamp(out, net);
    EXPECT_FLOAT_EQ(LeabraFixture::U(out, 0)->ext, std::max(0.5f, mx + 0.01f)) << mx;
  }
}

TEST(LeabraLayerSteps, PhaseStatisticsByPhaseOrder) {
  LeabraFixture f;
  LeabraLayer* l = f.AddLayer("l", 2);
  f.BuildAll();
  LeabraLayerSpec* ls = l->GetLeabraLayerSpec();
  LeabraNetwork* net = f.net;
  l->acts.avg = 0.2f;
  l->kwta.ffi = 0.7f;
  // testing without a plus phase records both at once
  net->phase_order = LeabraNetwork::MINUS_PLUS;
  net->train_mode = Network::TEST;
  net->no_plus_test = true;
  l->phase_dif_ratio = 0.5f;
  ls->PostSettle(l, net);
  EXPECT_FLOAT_EQ(l->acts_m.avg, 0.2f);
  EXPECT_FLOAT_EQ(l->acts_p.avg, 0.2f);
  EXPECT_FLOAT_EQ(l->phase_dif_ratio, 1.0f);
  EXPECT_FLOAT_EQ(l->kwta.prv_trl_ffi, 0.7f);
  // the plus phase sets the ratio of the two averages, 1 for an inactive plus phase
  net->train_mode = Network::TRAIN;
  net->phase = LeabraNetwork::PLUS_PHASE;
  l->acts_m.avg = 0.1f;
  l->acts.avg = 0.4f;
  ls->PostSettle(l, net);
  EXPECT_FLOAT_EQ(l->phase_dif_ratio, 0.25f);
  l->acts.avg = 0.0f;
  ls->PostSettle(l, net);
  EXPECT_FLOAT_EQ(l->phase_dif_ratio, 1.0f);
  // the third phase of the continuous-time orders is the second minus phase
  net->phase_order = LeabraNetwork::MINUS_PLUS_NOTHING;
  net->phase_no = 2;
  l->acts.avg = 0.33f;
  ls->PostSettle(l, net);
  EXPECT_FLOAT_EQ(l->acts_m2.avg, 0.33f);
}

TEST(LeabraLayerSteps, KPositiveNoiseOnKUnitsChosenEachTrial) {
  LeabraFixture f;
  LeabraLayer* l = f.AddLayer("l", 10);
  f.BuildAll();
  LeabraLayerSpec* ls = l->GetLeabraLayerSpec();
  ls->kwta.k_from = KWTASpec::USE_K;
  ls->kwta.k = 3;
  ls->inhib.type = LeabraInhibSpec::KWTA_AVG_INHIB;
  ls->Compute_Active_K(l, f.net);
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(l->unit_spec.SPtr());
  us->noise_adapt.trial_fixed = true;
  us->noise_adapt.k_pos_noise = true;
  us->noise.var = 0.2;
  std::vector<std::vector<int>> chosen;
  for (int t = 0; t < 6; ++t) {
    ls->Trial_NoiseInit(l, f.net);
    std::vector<int> on;
    for (int i = 0; i < 10; ++i) {
      const float n = LeabraFixture::U(l, i)->noise;
      EXPECT_TRUE(n == 0.0f || n == 0.2f);
      if (n != 0.0f) on.push_back(i);
    }
    EXPECT_EQ(on.size(), 3u);
    chosen.push_back(on);
  }
  bool differ = false;
  for (auto& c : chosen) differ = differ || c != chosen[0];
  EXPECT_TRUE(differ);
}

TEST(LeabraLayerStats, GroupAveragesFromTheStartIndexAndLesionedUnits) {
  LeabraFixture f;
  LeabraLayer* l = GroupLayer(f, "g", 5, 4);
  f.BuildAll();
  StartAtOne* ls = new StartAtOne;
  f.net->specs.Add(ls);
  l->SetLayerSpec(ls);
  for (int i = 0; i < 20; ++i) LeabraFixture::U(l, i)->act = (i % 5 == 0) ? 9.0f : 0.5f;
  ls->Compute_Acts_AvgMax(l, f.net);
  EXPECT_FLOAT_EQ(l->acts.avg, 0.5f);   // the first unit of each group is left out: 16 units
  EXPECT_FLOAT_EQ(l->acts.max, 0.5f);
  EXPECT_FLOAT_EQ(l->UnGpData(2)->acts.avg, 0.5f);

  LeabraFixture e;
  LeabraLayer* d = e.AddLayer("dead", 3);
  e.BuildAll();
  for (int i = 0; i < 3; ++i) {
    LeabraFixture::U(d, i)->act = 1.0f;
    LeabraFixture::U(d, i)->SetUnitFlag(Unit::LESIONED);
  }
  d->GetLeabraLayerSpec()->Compute_Acts_AvgMax(d, e.net);
  EXPECT_FLOAT_EQ(d->acts.avg, 0.0f);
  EXPECT_EQ(d->acts.max, -std::numeric_limits<float>::max());
}

TEST(LeabraLayerStats, OutputNameOfTheMostActiveUnit) {
  LeabraFixture f;
  LeabraLayer* l = f.AddLayer("out", 3);
  f.BuildAll();
  l->layer_type = Layer::OUTPUT;
  LeabraLayerSpec* ls = l->GetLeabraLayerSpec();
  LeabraFixture::U(l, 1)->SetName("cat");
  SetActs(l, &LeabraUnit::act, {0.1f, 0.9f, 0.2f});
  f.net->Compute_CycleStats();
  EXPECT_EQ(l->output_name, taString("cat"));
  EXPECT_EQ(f.net->output_name, taString("cat"));
  SetActs(l, &LeabraUnit::act, {0.9f, 0.1f, 0.2f});   // unnamed winner: the name stays
  ls->Compute_CycleStats(l, f.net);
  EXPECT_EQ(l->output_name, taString("cat"));
  l->acts.max_i = -1;
  ls->Compute_OutputName(l, f.net);
  EXPECT_EQ(l->output_name, taString("n/a"));
}

TEST(LeabraLayerStats, NormalisedErrorAndCosines) {
  LeabraFixture f;
  LeabraLayer* l = f.AddLayer("out", 4);
  f.BuildAll();
  LeabraLayerSpec* ls = l->GetLeabraLayerSpec();
  ls->inhib.type = LeabraInhibSpec::KWTA_AVG_INHIB;
  ls->kwta.k_from = KWTASpec::USE_K;
  ls->kwta.k = 1;
  ls->Compute_Active_K(l, f.net);
  LeabraFixture::SetTarget(l, {1, 0, 0, 0});
  SetActs(l, &LeabraUnit::act_m, {0.0f, 1.0f, 0.0f, 0.0f});   // one off-error and one on-error
  EXPECT_FLOAT_EQ(ls->Compute_NormErr(l, f.net), 1.0f);          // 2 errors over 2k = 2
  SetActs(l, &LeabraUnit::act_m, {1.0f, 1.0f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(ls->Compute_NormErr(l, f.net), 0.5f);
  f.net->off_errs = false;   // k alone
  EXPECT_FLOAT_EQ(ls->Compute_NormErr(l, f.net), 1.0f);
  l->ext_flag = Unit::NO_EXTERNAL;
  EXPECT_FLOAT_EQ(ls->Compute_NormErr(l, f.net), -1.0f);

  SetActs(l, &LeabraUnit::act_p, {0.2f, 0.4f, 0.0f, 0.6f});
  SetActs(l, &LeabraUnit::act_m, {0.2f, 0.4f, 0.0f, 0.6f});
  ls->cos_diff_lrate.on = true;
  ls->cos_diff_lrate.lo_diff = 0.0f;
  ls->cos_diff_lrate.hi_diff = 1.0f;
  EXPECT_NEAR(ls->Compute_CosDiff(l, f.net), 1.0f, 1e-6);
  EXPECT_NEAR(l->cos_diff_avg, 0.99f, 1e-6);   // kept inside the range
  SetActs(l, &LeabraUnit::act_m, {0.0f, 0.0f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(ls->Compute_CosDiff(l, f.net), 0.0f);   // a zero norm: the plain dot product
  EXPECT_FLOAT_EQ(l->cos_diff_lrate, ls->cos_diff_lrate.lo_lrate);
  EXPECT_FLOAT_EQ(ls->cos_diff_lrate.LrateMod(0.6f, 0.6f), 1.0f);
}

TEST(LeabraLayerStats, NetinShareTargetsByDirection) {
  LeabraFixture f;
  LeabraLayer* a = f.AddLayer("a", 2);
  LeabraLayer* b = f.AddLayer("b", 2);
  LeabraLayer* h = f.AddLayer("h", 2);
  LeabraPrjn* p1 = f.AddLPrjn(h, a);
  LeabraPrjn* p2 = f.AddLPrjn(h, b);
  LeabraPrjn* p3 = f.AddLPrjn(h, h);
  f.BuildAll();
  for (LeabraPrjn* p : {p1, p2, p3}) {
    LeabraConSpec* cs = LeabraFixture::ConSpecOf(p);
    cs->rel_net_adapt.trg_fm_input = 0.85f;
    cs->rel_net_adapt.trg_fm_output = 0.10f;
    cs->rel_net_adapt.trg_lateral = 0.05f;
  }
  p1->direction = p2->direction = Projection::FM_INPUT;
  p3->direction = Projection::LATERAL;
  LeabraLayerSpec* ls = h->GetLeabraLayerSpec();
  ls->Compute_TrgRelNetin(h, f.net);
  EXPECT_FLOAT_EQ(p1->trg_netin_rel, 0.85f / 0.90f / 2.0f);
  EXPECT_FLOAT_EQ(p2->trg_netin_rel, 0.85f / 0.90f / 2.0f);
  EXPECT_FLOAT_EQ(p3->trg_netin_rel, 0.05f / 0.90f);
  // nothing is gathered while the layer's net input is negligible
  h->netin.max = 0.005f;
  ls->Compute_AbsRelNetin(h, f.net);
  EXPECT_EQ(h->avg_netin_n, 0);
  EXPECT_EQ(p1->avg_netin_n, 0);
}

TEST(LeabraLayerStats, ConfigurationCheckRepairsDecayAndReportsUnitGroups) {
  LeabraFixture f;
  LeabraLayer* l = f.AddLayer("l", 2);
  f.BuildAll();
  LeabraLayerSpec* ls = l->GetLeabraLayerSpec();
  ls->decay.phase = 1.0f;
  EXPECT_TRUE(ls->CheckConfig_Layer(l, true));
  EXPECT_FLOAT_EQ(ls->decay.phase, 0.0f);
  ls->inhib_group = LeabraLayerSpec::UNIT_GROUPS;
  EXPECT_FALSE(ls->CheckConfig_Layer(l, true));
}

TEST(LeabraNetStats, ErrorsCosinesAndEpochSums) {
  LeabraFixture f;
  LeabraLayer* hid = f.AddLayer("hid", 2);
  LeabraLayer* out = f.AddLayer("out", 2);
  f.BuildAll();
  LeabraNetwork* net = f.net;
  LeabraFixture::SetTarget(out, {1, 0});
  SetActs(out, &LeabraUnit::act_m, {0.6f, 0.8f});
  // the cosine error averages the compared layers only
  const float ce = net->Compute_CosErr();
  EXPECT_NEAR(ce, 0.6f, 1e-6);
  EXPECT_EQ(net->avg_cos_err_n, 1);
  EXPECT_FLOAT_EQ(net->cos_err_prv, 0.0f);   // context mode off
  // the phase cosine averages the layers that are not compared; both compute their own
  SetActs(hid, &LeabraUnit::act_p, {1, 0});
  SetActs(hid, &LeabraUnit::act_m, {1, 0});
  SetActs(out, &LeabraUnit::act_p, {1, 0});
  SetActs(out, &LeabraUnit::act_m, {0, 1});
  EXPECT_NEAR(net->Compute_CosDiff(), 1.0f, 1e-6);
  EXPECT_NEAR(out->cos_diff, 0.0f, 1e-6);
  SetActs(hid, &LeabraUnit::act_m2, {1, 0});   // the second minus phase: 1 and 0 in the two layers
  EXPECT_NEAR(net->Compute_CosDiff2(), 0.5f, 1e-6);  // averaged over both
  // this trial's cosine error gates the epoch's normalised error
  net->cos_err_lrn_thr = 0.7f;
  net->train_mode = Network::TEST;
  net->no_plus_test = false;
  net->phase_no = 1;
  net->Compute_PlusStats();
  EXPECT_GT(net->norm_err, 0.0f);
  EXPECT_EQ(net->avg_norm_err_n, 0);
  SetActs(out, &LeabraUnit::act_m, {1.0f, 0.1f});   // cosine above the threshold: counted
  net->Compute_PlusStats();
  EXPECT_EQ(net->avg_norm_err_n, 1);
  // an epoch averages what was counted and clears the sums; an empty epoch keeps the average
  net->Compute_EpochStats();
  const float cos_avg = net->avg_cos_err;
  EXPECT_EQ(net->avg_cos_err_n, 0);
  EXPECT_FLOAT_EQ(net->avg_cos_err_sum, 0.0f);
  net->Compute_EpochStats();
  EXPECT_FLOAT_EQ(net->avg_cos_err, cos_avg);
  // the mean phase difference restarts with the other statistics
  net->Compute_AvgActDiff();
  EXPECT_GT(net->avg_avg_act_diff_n, 0);
  net->Init_Stats();
  EXPECT_EQ(net->avg_avg_act_diff_n, 0);
  EXPECT_FLOAT_EQ(net->avg_avg_act_diff_sum, 0.0f);
  EXPECT_FLOAT_EQ(net->avg_cos_err, 1.0f);
  // a reward enters its average only when given
  net->Set_ExtRew(false, 1.0f);
  net->Compute_ExtRew();
  EXPECT_EQ(net->avg_ext_rew_n, 0);
  net->Set_ExtRew(true, 0.5f);
  net->Compute_ExtRew();
  EXPECT_FLOAT_EQ(net->avg_ext_rew_sum, 0.5f);
  // with the only compared layer lesioned nothing is counted
  out->SetLayerFlag(Layer::LESIONED);
  net->Compute_NormErr();
  EXPECT_FLOAT_EQ(net->Compute_CosErr(), 0.0f);
  EXPECT_FLOAT_EQ(net->norm_err, 0.0f);
  EXPECT_EQ(net->avg_cos_err_n, 0);
}

TEST(LeabraNetStats, PhaseStatsPickMinusOrPlusByPhaseOrder) {
  LeabraFixture f;
  f.AddLayer("l", 2);
  f.BuildAll();
  LeabraNetwork* net = f.net;
  net->train_mode = Network::TRAIN;
  struct Case {
    LeabraNetwork::PhaseOrder order;
    int phase_no;
    int minus;   // minus-phase cycle counts added
  };
  const Case cases[] = {
      {LeabraNetwork::MINUS_PLUS, 0, 1},         {LeabraNetwork::MINUS_PLUS, 1, 0},
      {LeabraNetwork::PLUS_NOTHING, 0, 0},       {LeabraNetwork::PLUS_NOTHING, 1, 1},
      {LeabraNetwork::MINUS_PLUS_NOTHING, 2, 0}, {LeabraNetwork::PLUS_ONLY, 0, 1},
  };
  for (const Case& c : cases) {
    net->phase_order = c.order;
    net->phase_no = c.phase_no;
    net->avg_cycles_n = 0;
    net->Compute_PhaseStats();
    EXPECT_EQ(net->avg_cycles_n, c.minus) << c.order << " " << c.phase_no;
    EXPECT_EQ(net->Compute_TrialStats_Test(),
              (c.order == LeabraNetwork::MINUS_PLUS && c.phase_no == 0) ||
                  (c.order == LeabraNetwork::PLUS_NOTHING && c.phase_no == 1) || c.order == LeabraNetwork::PLUS_ONLY);
  }
}

// the network's rule reaches every layer's spec, a lesioned layer's too
TEST(LeabraLayerSteps, NetworkLearnRuleReachesLesionedLayers) {
  LeabraFixture f;
  LeabraLayer* a = f.AddLayer("a", 2);
  LeabraLayer* b = f.AddLayer("b", 2);
  f.BuildAll();
  LeabraLayerSpec* bs = f.NewSpec<LeabraLayerSpec>();
  b->SetLayerSpec(bs);
  b->SetLayerFlag(Layer::LESIONED);
  bs->decay.phase = 0.5f;
  a->GetLeabraLayerSpec()->decay.phase = 0.5f;
  f.net->learn_rule = LeabraNetwork::LEABRA_CHL;
  f.net->SetLearnRule();
  EXPECT_FLOAT_EQ(bs->decay.phase, 1.0f);
  EXPECT_FLOAT_EQ(a->GetLeabraLayerSpec()->decay.phase, 1.0f);
}

// a script calling a layer step without its network gets an error, not a crash
TEST(LeabraLayerSteps, ForwardersRefuseAMissingNetwork) {
  LeabraFixture f;
  LeabraLayer* l = f.AddLayer("l", 2);
  f.BuildAll();
  l->Compute_Inhib(nullptr);
  l->DecayState(nullptr, 1.0f);
  EXPECT_FLOAT_EQ(l->Compute_TopKAvgAct(nullptr), 0.0f);
  EXPECT_FALSE(l->Compute_dWt_FirstPlus_Test(nullptr));
  l->Compute_Inhib(f.net);   // and works with it
}

// Synaptic depression and fast-weight connection specs: the depression kernels on worked
// values, depression and recovery over the cycles of a running network, the edit repairs,
// the configuration check of the averaging variant, and the fast-weight learning rates.

#include <gtest/gtest.h>

#include "CaiSynDepConSpec.h"
#include "CycleSynDepConSpec.h"
#include "FastWtConSpec.h"
#include "SRAvgCaiSynDepConSpec.h"
#include "TrialSynDepConSpec.h"
#include "taMsgSink.h"
#include "variants_fixture.h"

TEST(LeabraSynDep, TrialDepressionKernelAndLimits) {
  TrialSynDepConSpec cs;
  EXPECT_EQ(cs.syn_dep.rec, 1.0f);
  EXPECT_EQ(cs.syn_dep.depl, 1.1f);
  EXPECT_EQ(cs.min_obj_type, TrialSynDepCon::StatTypeDef());
  struct Case {
    float effwt, wt, s, out;
  } cases[] = {
      {0.5f, 0.5f, 1.0f, 0.0f},           // wt * (1 - 1.1) < 0: raised to wt_limits.min 0
      {0.1f, 0.5f, 0.0f, 0.5f},           // an inactive sender restores wt in one step
      {0.5f, 0.5f, 0.5f, 0.5f * 0.45f},   // wt * (1 - 1.1 * 0.5)
  };
  for (const Case& c : cases) {
    float e = c.effwt;
    cs.C_Depress_Wt(e, c.wt, c.s);
    EXPECT_FLOAT_EQ(e, c.out) << c.effwt << " " << c.s;
  }
  cs.syn_dep.rec = 0.0f;
  cs.UpdateAfterEdit();
  EXPECT_EQ(cs.syn_dep.rec, 1.0f);
}

TEST(LeabraSynDep, CycleAndCalciumParameterRepairsAndKernels) {
  CycleSynDepConSpec cy;
  EXPECT_FLOAT_EQ(cy.syn_dep.depl, 0.0012f);
  cy.syn_dep.rec = 0.0f;
  cy.UpdateAfterEdit();
  EXPECT_FLOAT_EQ(cy.syn_dep.rec, 0.00001f);
  EXPECT_FLOAT_EQ(cy.syn_dep.depl, 0.000006f);
  cy.syn_dep.asymp_act = 1.5f;
  cy.UpdateAfterEdit();
  EXPECT_EQ(cy.syn_dep.depl, 0.0f);
  cy.syn_dep.Defaults();
  cy.syn_dep.depl = 0.5f;
  float e = 0.5f;
  cy.C_Compute_CycSynDep(e, 0.5f, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(e, 0.5f - 0.5f * 0.5f);
  e = 0.5f;
  cy.syn_dep.depl = 3.0f;   // never below 0, never above wt
  cy.C_Compute_CycSynDep(e, 0.5f, 1.0f, 1.0f);
  EXPECT_EQ(e, 0.0f);
  e = 0.9f;
  cy.C_Compute_CycSynDep(e, 0.5f, 0.0f, 0.0f);
  EXPECT_EQ(e, 0.5f);

  CaiSynDepConSpec ca;
  EXPECT_FLOAT_EQ(ca.ca_dep.sd_ca_thr_rescale, 0.375f);
  EXPECT_EQ(ca.ca_dep.SynDep(0.2f), 1.0f);   // at the threshold: no depression
  EXPECT_FLOAT_EQ(ca.ca_dep.SynDep(1.0f), 0.49f);
  float cai = 0.5f;
  ca.ca_dep.CaUpdt(cai, 1.0f, 0.5f);
  EXPECT_FLOAT_EQ(cai, 0.5f + 0.2f * 0.5f * 0.5f - 0.2f * 0.5f);
  ca.ca_dep.sd_ca_thr = 0.5f;
  ca.UpdateAfterEdit();
  EXPECT_FLOAT_EQ(ca.ca_dep.sd_ca_thr_rescale, 0.6f);
}

// a running network: effwt falls below wt while sender and receiver are active, only on the
// interval's cycles, only with cycle depression on, and comes back toward wt when they stop
TEST(LeabraSynDep, CycleDepressionLowersAndRecoversEfficacyOverCycles) {
  for (bool calcium : {false, true}) {
    VariantNet f;
    LeabraConSpec* cs = calcium ? static_cast<LeabraConSpec*>(f.UseConSpec<CaiSynDepConSpec>(f.hid_in))
                                : static_cast<LeabraConSpec*>(f.UseConSpec<CycleSynDepConSpec>(f.hid_in));
    if (!calcium) {
      auto* cy = static_cast<CycleSynDepConSpec*>(cs);
      cy->syn_dep.rec = 0.05f;
      cy->syn_dep.asymp_act = 0.0f;
      cy->UpdateAfterEdit();
    }
    f.BuildAll(3);
    const int EFF = calcium ? (int)CaiSynDepConSpec::EFFWT : (int)CycleSynDepConSpec::EFFWT;
    LeabraSendCons* sg = f.SendGp(f.in, 0);
    ASSERT_GT(sg->NConVars(), EFF);
    for (int c = 0; c < sg->size; ++c) EXPECT_EQ(sg->OwnCn(c, EFF), sg->OwnCn(c, BaseCons::WT));
    auto min_ratio = [&]() {
      float r = 1.0f;
      for (int c = 0; c < sg->size; ++c) r = std::min(r, sg->OwnCn(c, EFF) / sg->OwnCn(c, BaseCons::WT));
      return r;
    };
    f.net->train_mode = Network::TEST;
    f.Trial(0, false);   // cyc_syn_dep off: nothing depresses
    EXPECT_EQ(min_ratio(), 1.0f) << calcium;
    f.net->net_misc.cyc_syn_dep = true;
    f.net->net_misc.syn_dep_int = 5;
    f.Trial(0, false);
    const float depressed = min_ratio();
    EXPECT_LT(depressed, 0.999f) << calcium;
    for (int c = 0; c < sg->size; ++c) EXPECT_LE(sg->OwnCn(c, EFF), sg->OwnCn(c, BaseCons::WT));
    // input unit 0 silent: its connections recover
    for (int k = 0; k < 3; ++k) f.Trial(1, false);
    EXPECT_GT(min_ratio(), depressed) << calcium;
  }
}

TEST(LeabraSynDep, TrialDepressionFollowsTheLearningStepAndNetInputSendsEffwt) {
  VariantNet f;
  TrialSynDepConSpec* cs = f.UseConSpec<TrialSynDepConSpec>(f.hid_in);
  f.BuildAll(8);
  LeabraSendCons* sg = f.SendGp(f.in, 0);
  ASSERT_GT(sg->NConVars(), TrialSynDepConSpec::EFFWT);
  f.Train(1);   // input 0 active at the dWt step: its effwt depressed to the lower limit
  for (int c = 0; c < sg->size; ++c) EXPECT_EQ(sg->OwnCn(c, TrialSynDepConSpec::EFFWT), cs->wt_limits.min);
  // the hidden layer's net input from input 0 is now nothing: sends use effwt
  LeabraUnit* h = f.U(f.hid, 0);
  RecvCons* rg = h->recv.FastEl(0);
  f.SetActs(f.in, 0.0f);
  f.U(f.in, 0)->act = 1.0f;
  EXPECT_EQ(cs->Compute_Netin(rg, h, f.net), 0.0f);
  cs->Reset_EffWt(sg);
  EXPECT_GT(cs->Compute_Netin(rg, h, f.net), 0.0f);
}

TEST(LeabraSynDep, AveragingVariantChecksItsOwnConnectionType) {
  VariantNet f;
  SRAvgCaiSynDepConSpec* cs = f.UseConSpec<SRAvgCaiSynDepConSpec>(f.out_hid);
  f.net->ct_sravg.force_con = true;
  f.BuildAll(2);
  EXPECT_EQ(f.SendGp(f.hid, 0)->NConVars(), 9);   // the spec's type was taken at setting
  RecvCons* rg = f.U(f.out, 0)->recv.FastEl(0);
  EXPECT_TRUE(cs->CheckConfig_RecvCons(rg, true));
  f.out_hid->con_type = LeabraCon::StatTypeDef();
  taMsgCapture cap;
  EXPECT_FALSE(cs->CheckConfig_RecvCons(rg, false));
  EXPECT_TRUE(cap.Contains("does not have con_type = SRAvgCaiSynDepCon")) << cap.Last();
  EXPECT_EQ(f.out_hid->con_type, SRAvgCaiSynDepCon::StatTypeDef());
  EXPECT_TRUE(cs->CheckConfig_RecvCons(rg, true));   // the built groups already have the type
  // it learns and depresses in one network
  f.net->net_misc.cyc_syn_dep = true;
  const std::vector<float> w0 = f.Values();
  f.Train(3);
  EXPECT_NE(f.Values(), w0);
}

TEST(LeabraFastWt, CarriesParametersAndLearningRateOnly) {
  VariantNet f;
  FastWtConSpec* cs = f.UseConSpec<FastWtConSpec>(f.out_hid);
  EXPECT_EQ(cs->fast_wt.lrate, 0.05f);
  EXPECT_EQ(cs->fast_wt.dk_mode, FastWtSpec::SU_THR);
  // its description warns that the fast-weight rule does not run
  EXPECT_NE(taString(FastWtConSpec::StatTypeDef()->desc).index("WARNING THIS CODE IS NONFUNCTIONAL AT THE MOMENT"), -1);
  f.BuildAll(6);
  EXPECT_EQ(f.SendGp(f.hid, 0)->NConVars(), 6);
  // the schedule drives the fast rate only when use_lrs is on
  cs->lrate_sched.SetSize(2);
  cs->lrate_sched.FastEl(0)->start_ctr = 0;
  cs->lrate_sched.FastEl(0)->start_val = 1.0f;
  cs->lrate_sched.FastEl(1)->start_ctr = 10;
  cs->lrate_sched.FastEl(1)->start_val = 0.5f;
  cs->lrate_sched.UpdateAfterEdit();
  cs->SetCurLrate(f.net, 12);
  EXPECT_EQ(cs->fast_wt.cur_lrate, 0.05f);
  cs->fast_wt.use_lrs = true;
  cs->SetCurLrate(f.net, 12);
  EXPECT_FLOAT_EQ(cs->fast_wt.cur_lrate, 0.025f);
  // Init_dWt zeroes dwt and sdwt everywhere
  LeabraSendCons* sg = f.SendGp(f.hid, 1);
  for (int c = 0; c < sg->size; ++c) sg->OwnCn(c, FastWtConSpec::SDWT) = sg->OwnCn(c, BaseCons::DWT) = 0.3f;
  f.net->Init_dWt();
  for (int c = 0; c < sg->size; ++c) {
    EXPECT_EQ(sg->OwnCn(c, FastWtConSpec::SDWT), 0.0f);
    EXPECT_EQ(sg->OwnCn(c, BaseCons::DWT), 0.0f);
  }
  // weights learn exactly as ordinary Leabra weights, whatever the fast parameters say
  VariantNet g;
  g.BuildAll(6);
  cs->fast_wt.decay = 0.0f;
  cs->fast_wt.dk_mode = FastWtSpec::ALWAYS;
  f.Train(3);
  g.Train(3);
  EXPECT_EQ(f.Values(), g.Values());
}

// with syn_dep_int 20 the depression step runs on ct_cycle 0, 20, 40 ... and on no other cycle
TEST(LeabraSynDep, CycleDepressionRunsOnTheIntervalsCyclesOnly) {
  VariantNet f;
  f.UseConSpec<CycleSynDepConSpec>(f.hid_in);
  f.BuildAll(5);
  f.net->net_misc.cyc_syn_dep = true;
  f.net->net_misc.syn_dep_int = 20;
  f.net->train_mode = Network::TEST;
  LeabraSendCons* sg = f.SendGp(f.in, 1);
  // halfway down: every step that runs moves effwt back toward wt
  for (int c = 0; c < sg->size; ++c) sg->OwnCn(c, CycleSynDepConSpec::EFFWT) = 0.5f * sg->OwnCn(c, BaseCons::WT);
  f.net->Trial_Init();
  f.net->Settle_Init();
  std::vector<int> ran;
  for (int c = 0; c < 45; ++c) {
    const float before = sg->OwnCn(0, CycleSynDepConSpec::EFFWT);
    const int ct = f.net->ct_cycle;
    f.net->cycle = c;
    f.net->Cycle_Run();
    if (sg->OwnCn(0, CycleSynDepConSpec::EFFWT) != before) ran.push_back(ct);
  }
  EXPECT_EQ(ran, (std::vector<int>{0, 20, 40}));
}

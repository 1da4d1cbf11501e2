// The simple connection-spec variants: marker projections, connection-average XCAL, the
// delta rules, limited-precision weights and the negative-only bias spec -- their kernels
// on worked values, their checks and repairs, and what they do inside a training network.

#include <gtest/gtest.h>

#include <cmath>

#include "CaiSynDepConSpec.h"
#include "CycleSynDepConSpec.h"
#include "DaDeltaConSpec.h"
#include "FastWtConSpec.h"
#include "LeabraBiasSpec.h"
#include "LeabraDeltaConSpec.h"
#include "LeabraLimPrecConSpec.h"
#include "LeabraNegBiasSpec.h"
#include "LeabraRecvCons.h"
#include "LeabraSRAvgCon.h"
#include "LeabraXCALSpikeConSpec.h"
#include "MarkerConSpec.h"
#include "SRAvgCaiSynDepConSpec.h"
#include "TrialSynDepConSpec.h"
#include "XCalSRAvgConSpec.h"
#include "init_steps_check.h"
#include "taMsgSink.h"
#include "variants_fixture.h"

TEST(LeabraMarkerConSpec, DefaultsMarkTheProjectionAndItNeitherSendsNorLearns) {
  VariantNet f;
  MarkerConSpec* mk = f.UseConSpec<MarkerConSpec>(f.out_hid);
  EXPECT_EQ(mk->rnd.mean, 0.0);
  EXPECT_EQ(mk->rnd.var, 0.0);
  EXPECT_FALSE(mk->wt_limits.sym);
  EXPECT_EQ(mk->wt_scale.rel, 0.0f);
  EXPECT_EQ(mk->lrate, 0.0f);
  EXPECT_FALSE(mk->learn);
  EXPECT_TRUE(mk->DMem_AlwaysLocal());
  EXPECT_TRUE(MarkerConSpec::IsMarker(mk));
  EXPECT_FALSE(MarkerConSpec::IsMarker(f.ConSpecOf(f.hid_in)));
  // an edit and Defaults bring the marker values back, not the ordinary ones
  mk->lrate = 0.5f;
  mk->wt_scale.rel = 2.0f;
  mk->Defaults();
  EXPECT_EQ(mk->lrate, 0.0f);
  EXPECT_EQ(mk->wt_scale.rel, 0.0f);
  EXPECT_FALSE(mk->learn);

  f.BuildAll(3);
  // non-zero weights, so that a send would show
  for (int u = 0; u < f.hid->units.leaves; ++u) {
    LeabraSendCons* sg = f.SendGp(f.hid, u);
    for (int c = 0; c < sg->size; ++c) sg->OwnCn(c, BaseCons::WT) = 0.5f;
  }
  f.Train(3);
  // the output gets nothing from the hidden layer but its own soft clamp of 0: it stays off
  for (int u = 0; u < f.out->units.leaves; ++u) {
    LeabraUnit* ou = f.U(f.out, u);
    EXPECT_EQ(ou->net_raw, 0.0f) << u;
    EXPECT_EQ(static_cast<LeabraRecvCons*>(ou->recv.FastEl(0))->net_raw, 0.0f);
  }
  // hidden-to-output weights never moved
  for (int u = 0; u < f.hid->units.leaves; ++u) {
    LeabraSendCons* sg = f.SendGp(f.hid, u);
    for (int c = 0; c < sg->size; ++c) EXPECT_EQ(sg->OwnCn(c, BaseCons::WT), 0.5f);
  }
}

TEST(LeabraXCalSRAvgConSpec, KernelCutsBelowTheThresholdAndRampsDownAtTheReversal) {
  XCalSRAvgConSpec cs;
  cs.cur_lrate = 0.5f;
  cs.xcal.s_mix = 1.0f;   // srs is then the short average alone
  cs.xcal.m_mix = 0.0f;
  cs.xcal.thr_m_mix = 0.0f;
  cs.xcal.d_rev = 0.1f;
  cs.xcal.d_rev_ratio = -9.0f;
  struct Case {
    float d_thr, sravg_s, a, b, dwt;
  } cases[] = {
      {0.2f, 0.2f, 0.1f, 1.0f, 0.5f * (0.2f - 0.1f)},   // exactly at d_thr: learns
      {0.2f, 0.19f, 0.1f, 1.0f, 0.0f},                  // below d_thr: nothing
      {0.0001f, 0.2f, 2.0f, 1.0f, 0.5f * 0.2f * -9.0f}, // srs == thr * d_rev: the negative ramp
      {0.0001f, 0.0f, 0.3f, 1.0f, 0.0f},                // no averages: nothing for any d_thr > 0
  };
  for (const Case& c : cases) {
    cs.xcal.d_thr = c.d_thr;
    float dwt = 0.0f;
    cs.C_Compute_dWt_CtLeabraXCAL_trial(dwt, c.sravg_s, 0.3f, 1.0f, 1.0f, c.a, c.b);
    EXPECT_FLOAT_EQ(dwt, c.dwt) << c.d_thr << " " << c.sravg_s;
  }
}

// the check repairs the connection type, then fails until the network is built again, then
// turns on the connection-level averaging XCAL needs; only then do the weights learn
TEST(LeabraXCalSRAvgConSpec, CheckRepairsTypeAndAveragingAndTheNetworkThenLearns) {
  VariantNet f;
  XCalSRAvgConSpec* cs = f.UseConSpec<XCalSRAvgConSpec>(f.out_hid);
  f.BuildAll(5);
  // the build's own check has repaired the setting already; undo it, as a file might
  f.out_hid->con_type = LeabraCon::StatTypeDef();
  f.net->ct_sravg.force_con = false;
  RecvCons* rg = f.U(f.out, 0)->recv.FastEl(0);
  ASSERT_EQ(rg->prjn, f.out_hid);
  ASSERT_EQ(cs->learn_rule, LeabraConSpec::CTLEABRA_XCAL);
  {
    // the network's check says it once for the projection, not once more per receiving unit
    taMsgCapture cap;
    EXPECT_FALSE(f.net->CheckConfig(false));
    int n = 0;
    for (const taMessage& m : cap.msgs) n += m.text.contains("con_type");
    EXPECT_EQ(n, 1) << cap.Last();
    EXPECT_TRUE(cap.Contains("I just fixed this for you in this projection, but must do Build")) << cap.Last();
    f.out_hid->con_type = LeabraCon::StatTypeDef();
    f.net->ct_sravg.force_con = false;
  }

  // under rules that need no connection averages anything passes
  for (auto rule : {LeabraConSpec::LEABRA_CHL, LeabraConSpec::CTLEABRA_XCAL_C}) {
    cs->learn_rule = rule;
    EXPECT_TRUE(cs->CheckConfig_RecvCons(rg, true));
  }
  cs->learn_rule = LeabraConSpec::CTLEABRA_XCAL;
  {
    taMsgCapture cap;
    EXPECT_FALSE(cs->CheckConfig_RecvCons(rg, false));
    EXPECT_TRUE(cap.Contains("does not have con_type = LeabraSRAvgCon -- required for CTLEABRA_CAL or _XCAL")) << cap.Last();
    EXPECT_EQ(f.out_hid->con_type, LeabraSRAvgCon::StatTypeDef());
    // the built connections still lack the averages: still not runnable
    cap.Clear();
    EXPECT_FALSE(cs->CheckConfig_RecvCons(rg, false));
    EXPECT_TRUE(cap.Contains("do Build on the network")) << cap.Last();
  }
  {
    taMsgCapture cap;   // the rebuild checks again and turns the averaging on
    f.net->Build();
    f.net->Connect();
    f.net->Init_Weights();
  }
  rg = f.U(f.out, 0)->recv.FastEl(0);
  EXPECT_EQ(f.SendGp(f.hid, 0)->NConVars(), 7);
  EXPECT_TRUE(f.net->ct_sravg.force_con);
  f.net->ct_sravg.force_con = false;
  {
    taMsgCapture cap;
    EXPECT_FALSE(cs->CheckConfig_RecvCons(rg, false));
    EXPECT_TRUE(cap.Contains("ct_sravg.force_con")) << cap.Last();
  }
  EXPECT_TRUE(f.net->ct_sravg.force_con);
  EXPECT_TRUE(cs->CheckConfig_RecvCons(rg, true));

  // with the averages accumulated the projection learns
  const std::vector<float> w0 = f.Values();
  f.Train(4);
  const std::vector<float> w1 = f.Values();
  int changed = 0;
  for (size_t i = 0; i < w0.size(); ++i) changed += w0[i] != w1[i];
  EXPECT_GT(changed, 0);
  // an unlearnable trial with ignore_unlearnable changes no dwt
  cs->ignore_unlearnable = true;
  f.net->unlearnable_trial = true;
  LeabraSendCons* sg = f.SendGp(f.hid, 0);
  for (int c = 0; c < sg->size; ++c) {
    sg->OwnCn(c, LeabraConSpec::SRAVG_S) = 0.5f;
    sg->OwnCn(c, BaseCons::DWT) = 0.0f;
  }
  cs->Compute_dWt_CtLeabraXCAL(sg, f.U(f.hid, 0), f.net);
  for (int c = 0; c < sg->size; ++c) EXPECT_EQ(sg->OwnCn(c, BaseCons::DWT), 0.0f);
}

TEST(LeabraDeltaConSpecs, DeltaRuleOnPhaseDifferenceTimesMinusSender) {
  VariantNet f;
  LeabraDeltaConSpec* dl = f.UseConSpec<LeabraDeltaConSpec>(f.out_hid);
  DaDeltaConSpec* da = f.UseConSpec<DaDeltaConSpec>(f.hid_in);
  f.BuildAll(2);
  dl->cur_lrate = da->cur_lrate = 0.1f;
  // outputs: unit 0 changes between phases, unit 1 does not
  LeabraUnit* o0 = f.U(f.out, 0);
  LeabraUnit* o1 = f.U(f.out, 1);
  o0->act_p = 0.9f;
  o0->act_m = 0.4f;
  o1->act_p = o1->act_m = 0.6f;
  LeabraUnit* s = f.U(f.hid, 0);
  LeabraSendCons* sg = f.SendGp(f.hid, 0);
  auto dwt_to = [&](LeabraSendCons* g, Unit* ru) {
    for (int c = 0; c < g->size; ++c)
      if (g->UnIdx(c) == ru->flat_idx) return g->OwnCn(c, BaseCons::DWT);
    return -99.0f;
  };
  // an unlearnable trial does not stop it
  dl->ignore_unlearnable = true;
  f.net->unlearnable_trial = true;
  s->act_m = 0.5f;
  s->act_p = 1.0f;
  dl->Compute_dWt_LeabraCHL(sg, s, f.net);   // CHL forwards to the delta rule
  EXPECT_FLOAT_EQ(dwt_to(sg, o0), 0.5f * 0.1f * 0.5f);
  EXPECT_EQ(dwt_to(sg, o1), 0.0f);
  // a sender silent in the minus phase changes nothing, whatever its plus phase
  LeabraUnit* s2 = f.U(f.hid, 1);
  s2->act_m = 0.0f;
  s2->act_p = 1.0f;
  dl->Compute_dWt_CtLeabraCAL(f.SendGp(f.hid, 1), s2, f.net);
  EXPECT_EQ(dwt_to(f.SendGp(f.hid, 1), o0), 0.0f);

  // dopamine: DA_MOD follows its sign, DA_MOD_ABS only its size, 0 stops both
  LeabraUnit* h0 = f.U(f.hid, 0);
  h0->act_p = 0.8f;
  h0->act_m = 0.2f;
  LeabraUnit* x = f.U(f.in, 0);
  x->act_m = 1.0f;
  const float plain = 0.6f * 0.1f;
  struct Case {
    DaDeltaConSpec::DaModType mod;
    float dav, dwt;
  } cases[] = {{DaDeltaConSpec::NO_DA_MOD, -3.0f, plain},
               {DaDeltaConSpec::DA_MOD, -1.0f, -plain},
               {DaDeltaConSpec::DA_MOD_ABS, -0.5f, 0.5f * plain},
               {DaDeltaConSpec::DA_MOD, 0.0f, 0.0f},
               {DaDeltaConSpec::DA_MOD_ABS, 0.0f, 0.0f}};
  LeabraSendCons* ig = f.SendGp(f.in, 0);
  for (const Case& c : cases) {
    for (int k = 0; k < ig->size; ++k) ig->OwnCn(k, BaseCons::DWT) = 0.0f;
    da->da_mod = c.mod;
    h0->dav = c.dav;
    da->Compute_dWt_CtLeabraXCAL(ig, x, f.net);
    EXPECT_FLOAT_EQ(dwt_to(ig, h0), c.dwt) << c.mod << " " << c.dav;
  }
}

TEST(LeabraDeltaConSpecs, DeltaSpecKeepsNoHebbAndALinearContrast) {
  LeabraDeltaConSpec dl;
  EXPECT_EQ(dl.lmix.hebb, 0.0f);
  EXPECT_FALSE(dl.wt_limits.sym);
  EXPECT_EQ(dl.wt_sig.gain, 1.0f);
  EXPECT_EQ(dl.wt_sig.off, 1.0f);
  EXPECT_NEAR(dl.SigFmLinWt(0.3f), 0.3f, 1e-3f);   // the contrast tables follow
  dl.wt_sig.gain = 6.0f;
  dl.wt_limits.sym = true;
  dl.Defaults();
  EXPECT_EQ(dl.wt_sig.gain, 1.0f);
  EXPECT_FALSE(dl.wt_limits.sym);
  dl.lmix.hebb = 0.4f;
  dl.UpdateAfterEdit();
  EXPECT_EQ(dl.lmix.hebb, 0.0f);
  EXPECT_EQ(dl.lmix.err, 1.0f);
  DaDeltaConSpec da;   // keeps the ordinary settings
  EXPECT_EQ(da.da_mod, DaDeltaConSpec::NO_DA_MOD);
  EXPECT_TRUE(da.wt_limits.sym);
}

TEST(LeabraDeltaConSpecs, NetworkLearnsTheMappingThroughDeltaProjection) {
  // one layer straight to the output by the delta rule: the plus-minus error shrinks
  LeabraFixture f;
  Layer* in = f.AddLayer("Input", 4);
  Layer* out = f.AddLayer("Output", 4);
  in->layer_type = Layer::INPUT;
  out->layer_type = Layer::TARGET;
  LeabraPrjn* p = f.AddLPrjn(out, in);
  LeabraDeltaConSpec* dl = f.NewSpec<LeabraDeltaConSpec>();
  p->SetConSpec(dl);
  f.BuildAll(7);
  f.net->train_mode = Network::TRAIN;
  auto epoch = [&]() {
    float err = 0.0f;
    for (int k = 0; k < 4; ++k) {
      std::vector<float> x(4, 0.0f), t(4, 0.0f);
      x[k] = 1.0f;
      t[(k + 1) % 4] = 1.0f;
      f.SetInput(in, x);
      f.SetTarget(out, t);
      f.net->Trial_Init();
      while (f.net->phase_no < f.net->phase_max) {
        f.net->Settle_Init();
        for (int c = 0; c < 20; ++c) {
          f.net->cycle = c;
          f.net->Cycle_Run();
        }
        f.net->Settle_Final();
        f.net->phase_no = f.net->phase_no + 1;
        f.net->Trial_UpdatePhase();
      }
      f.net->Trial_Final();
      for (int j = 0; j < 4; ++j) err += std::fabs(f.U(out, j)->act_p - f.U(out, j)->act_m);
      f.net->Compute_Weights();
    }
    return err;
  };
  const float first = epoch();
  float last = first;
  for (int e = 0; e < 30; ++e) last = epoch();
  EXPECT_GT(first, 0.5f);
  EXPECT_LT(last, 0.5f * first);
}

TEST(LeabraLimPrecConSpec, WeightsRoundToTheLevelsAndLearningWeightsKeepTheirPrecision) {
  LeabraLimPrecConSpec cs;
  EXPECT_EQ(cs.prec_levels, 1024.0f);
  struct Case {
    float levels, in, out;
  } cases[] = {{1024, 0.3f, 0.2998046875f}, {1024, 0.7f, 0.7001953125f}, {1024, 1.2f, 1.0f},
               {1024, -0.2f, 0.0f},         {1, 0.49f, 0.0f},             {1, 0.5f, 1.0f},
               {1, 0.2f, 0.0f},             {1, 0.9f, 1.0f}};
  for (const Case& c : cases) {
    cs.prec_levels = c.levels;
    EXPECT_EQ(cs.PrecLimitVal(c.in), c.out) << c.levels << " " << c.in;
  }

  VariantNet f;
  LeabraLimPrecConSpec* lp = f.UseConSpec<LeabraLimPrecConSpec>(f.out_hid);
  lp->prec_levels = 16.0f;
  f.BuildAll(4);
  f.Train(3);
  int off_grid_lwt = 0;
  for (int u = 0; u < f.hid->units.leaves; ++u) {
    LeabraSendCons* sg = f.SendGp(f.hid, u);
    for (int c = 0; c < sg->size; ++c) {
      const float w = sg->OwnCn(c, BaseCons::WT);
      EXPECT_EQ(w * 16.0f, std::round(w * 16.0f)) << w;
      const float l = sg->OwnCn(c, LeabraConSpec::LWT);
      off_grid_lwt += l * 16.0f != std::round(l * 16.0f);
    }
  }
  EXPECT_GT(off_grid_lwt, 0);   // lwt kept its unrounded values
}

TEST(LeabraNegBiasSpec, LearnsOnlyDownwardsAndDecaysTowardZero) {
  VariantNet f;
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(f.out->GetUnitSpec());
  ASSERT_NE(us, nullptr);
  LeabraNegBiasSpec* nb = f.NewSpec<LeabraNegBiasSpec>();
  ASSERT_TRUE(us->bias_spec.SetSpec(nb));
  f.BuildAll(1);
  LeabraUnit* u = f.U(f.out, 0);
  RecvCons* b = &u->bias;
  ASSERT_EQ(b->GetConSpec(), nb);
  auto set = [&](float wt, float dwt) {
    b->OwnCn(0, BaseCons::WT) = wt;
    b->OwnCn(0, BaseCons::DWT) = dwt;
  };
  struct Case {
    float decay, wt, dwt, wt_after, pdw;
  } cases[] = {{0.0f, 0.2f, 0.01f, 0.2f, 0.0f},
               {0.0f, 0.2f, -0.01f, 0.19f, -0.01f},
               {0.1f, -0.5f, 0.0f, -0.45f, 0.05f}};
  for (const Case& c : cases) {
    nb->decay = c.decay;
    set(c.wt, c.dwt);
    nb->B_Compute_Weights(b, u);
    EXPECT_FLOAT_EQ(b->OwnCn(0, BaseCons::WT), c.wt_after);
    EXPECT_FLOAT_EQ(b->OwnCn(0, LeabraConSpec::PDW), c.pdw);
    EXPECT_EQ(b->OwnCn(0, BaseCons::DWT), 0.0f);
  }
  // immediate update: the change step updates, the weight step decays again
  nb->decay = 0.1f;
  nb->updt_immed = true;
  nb->dwt_thresh = 0.1f;
  set(-0.5f, 0.0f);
  u->avg_s = u->avg_m = 0.3f;   // no change to learn
  nb->B_Compute_dWt_CtLeabraXCAL(b, u, f.out);
  EXPECT_FLOAT_EQ(b->OwnCn(0, BaseCons::WT), -0.45f);
  nb->B_Compute_Weights(b, u);
  EXPECT_FLOAT_EQ(b->OwnCn(0, BaseCons::WT), -0.405f);
  // learning off: nothing moves, even immediately
  nb->learn = false;
  set(-0.5f, -0.3f);
  nb->B_Compute_dWt_LeabraCHL(b, u);
  nb->B_Compute_Weights(b, u);
  EXPECT_EQ(b->OwnCn(0, BaseCons::WT), -0.5f);
  // limits by type: MIN_MAX clips both ways after the change
  nb->learn = true;
  nb->updt_immed = false;
  nb->decay = 0.0f;
  nb->wt_limits.type = WeightLimits::MIN_MAX;
  nb->wt_limits.min = -0.6f;
  set(-0.5f, -0.3f);
  nb->B_Compute_Weights(b, u);
  EXPECT_FLOAT_EQ(b->OwnCn(0, BaseCons::WT), -0.6f);
}

// the relative net-input targets leave a marked projection out: no direction, no share
TEST(LeabraMarkerConSpec, MarkedProjectionTakesNoShareOfTheRelativeNetInput) {
  auto targets = [](bool with_marker, float* marker_trg, int* marker_dir) {
    VariantNet f;
    LeabraPrjn* back = f.AddLPrjn(f.hid, f.out);
    if (with_marker) f.UseConSpec<MarkerConSpec>(back);
    f.BuildAll(1);
    f.hid_in->direction = Projection::FM_INPUT;
    back->direction = Projection::FM_OUTPUT;
    back->trg_netin_rel = 0.7f;
    f.hid->GetLeabraLayerSpec()->Compute_TrgRelNetin(f.hid, f.net);
    if (marker_trg) *marker_trg = back->trg_netin_rel;
    if (marker_dir) *marker_dir = back->direction;
    return f.hid_in->trg_netin_rel;
  };
  float mt = -1.0f;
  int md = -1;
  const float with = targets(true, &mt, &md);
  EXPECT_EQ(mt, 0.0f);
  EXPECT_EQ(md, Projection::DIR_UNKNOWN);
  float alone_trg = -1.0f;
  const float ordinary = targets(false, &alone_trg, nullptr);
  EXPECT_GT(alone_trg, 0.0f);   // an ordinary back projection takes its share ...
  EXPECT_GT(with, ordinary);    // ... which the input projection gets when it is a marker
}

// Init_Weights and its post step take each group in one pass where a spec keeps its family's
// per-connection steps, and give what those steps give connection by connection: Leabra's own
// spec under each draw, the variants that extend a step (each with its connection type), and
// one that extends none. Leabra's senders own the connections, so every group here points.
TEST(LeabraConSpecVariants, GroupInitEqualsTheConnectionSteps) {
  struct Case {
    TypeDef* spec;
    Random::Type rnd;
  };
  const Case cases[] = {
      {LeabraConSpec::StatTypeDef(), Random::UNIFORM},      {LeabraConSpec::StatTypeDef(), Random::GAUSSIAN},
      {LeabraConSpec::StatTypeDef(), Random::NONE},         {LeabraXCALSpikeConSpec::StatTypeDef(), Random::UNIFORM},
      {FastWtConSpec::StatTypeDef(), Random::UNIFORM},      {TrialSynDepConSpec::StatTypeDef(), Random::UNIFORM},
      {CycleSynDepConSpec::StatTypeDef(), Random::UNIFORM}, {CaiSynDepConSpec::StatTypeDef(), Random::UNIFORM},
      {SRAvgCaiSynDepConSpec::StatTypeDef(), Random::GAUSSIAN}, {LeabraDeltaConSpec::StatTypeDef(), Random::UNIFORM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.spec->name << " rnd " << c.rnd);
    taMsgCapture quiet;
    VariantNet f(1, 5, 7, 4);
    auto* cs = static_cast<LeabraConSpec*>(f.net->specs.New(1, c.spec));
    for (Projection* p : {(Projection*)f.hid_in, (Projection*)f.out_hid}) {
      if (cs->min_obj_type && !p->con_type->InheritsFrom(cs->min_obj_type)) p->con_type = cs->min_obj_type;
      ASSERT_TRUE(p->SetConSpec(cs));
    }
    cs->rnd.type = c.rnd;
    cs->rnd.var = 0.8;   // wide enough that the limits clip some
    f.BuildAll(4);
    EXPECT_EQ(ExpectGroupInitMatchesPerConnection(f.net), 7 + 4);
  }
}

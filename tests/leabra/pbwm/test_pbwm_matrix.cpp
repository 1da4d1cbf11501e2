// Matrix connections, bias and unit specs, and the Matrix layer.

#include <gtest/gtest.h>

#include "LeabraSendCons.h"
#include "MatrixBiasSpec.h"
#include "pbwm_fixture.h"
#include "taMsgSink.h"

namespace {
// the sending group of input unit i into the Go layer, and its connection j
LeabraSendCons* GoSend(PbwmFixture& f, int i) {
  Unit* su = f.in->units.Leaf(i);
  for (SendCons* sg : su->send)
    if (sg->prjn->layer == f.go) return static_cast<LeabraSendCons*>(sg);
  return nullptr;
}
}  // namespace

TEST(PbwmMatrix, TraceRulesByHand) {
  MatrixConSpec cs;
  struct Case {
    bool immed;
    float tr, ntr, dav, decay, dwt, tr_after;
  } cases[] = {
      {false, 0.3f, 0.5f, 0.1f, 1.0f, 0.03f, 0.5f},   // delayed: the old trace learns
      {true, 0.3f, 0.5f, 0.1f, 1.0f, 0.05f, 0.5f},    // immediate: the new trace learns
      {false, 0.4f, 0.2f, 0.0f, 0.5f, 0.0f, 0.4f},    // (0.2 - 0.2) + 0.4
      {false, 0.3f, 0.0f, -0.1f, 1.0f, -0.03f, 0.0f}, // negative dopamine lowers, no gating empties
  };
  for (const Case& k : cases) {
    float dwt = 0.0f, tr = k.tr, ntr = k.ntr;
    if (k.immed) cs.C_Compute_dWt_Matrix_ImTr(dwt, k.dav, k.decay, tr, ntr);
    else cs.C_Compute_dWt_Matrix_Tr(dwt, k.dav, k.decay, tr, ntr);
    EXPECT_FLOAT_EQ(dwt, k.dwt);
    EXPECT_FLOAT_EQ(tr, k.tr_after);
    EXPECT_EQ(ntr, 0.0f);
  }
  cs.lmix.hebb = 0.5f;
  cs.UpdateAfterEdit();
  EXPECT_EQ(cs.lmix.hebb, 0.0f);
  EXPECT_EQ(cs.lmix.err, 1.0f);
  EXPECT_FALSE(cs.wt_limits.sym);
  EXPECT_EQ(cs.wt_sig.gain, 6.0f);

  PbwmFixture f;
  f.BuildAll();
  MatrixBiasSpec* bs = dynamic_cast<MatrixBiasSpec*>(f.mtx_us->bias_spec.SPtr());
  ASSERT_TRUE(bs);
  EXPECT_EQ(bs->lrate, 0.0f);
  bs->cur_lrate = 0.01f;
  bs->dwt_thresh = 0.1f;
  LeabraUnit* u = f.U(f.go, 0);
  RecvCons* bias = &u->bias;
  bias->OwnCn(0, BaseCons::DWT) = 0.0f;
  u->dav = 0.5f;
  u->act_p = 0.1f;   // x = 0.05 below the threshold
  bs->B_Compute_dWt_LeabraCHL(bias, u);
  EXPECT_EQ(bias->OwnCn(0, BaseCons::DWT), 0.0f);
  u->act_p = 0.4f;   // x = 0.2
  bs->B_Compute_dWt_CtLeabraXCAL(bias, u, f.go);
  EXPECT_FLOAT_EQ(bias->OwnCn(0, BaseCons::DWT), 0.002f);
}

TEST(PbwmMatrix, TraceLearningOnBuiltConnectionsPicksTheDecayByLearnFlag) {
  PbwmFixture f;
  f.BuildAll();
  LeabraSendCons* sg = GoSend(f, 0);
  ASSERT_TRUE(sg);
  ASSERT_GT(sg->NConVars(), MatrixConSpec::TR);
  f.mtx_cs->cur_lrate = 0.1f;
  f.mtx_cs->mnt_decay = 0.5f;
  f.mtx_cs->no_mnt_decay = 1.0f;
  for (int i = 0; i < sg->size; ++i) {
    sg->OwnCn(i, BaseCons::DWT) = 0.0f;
    sg->OwnCn(i, MatrixConSpec::TR) = 0.4f;
    sg->OwnCn(i, MatrixConSpec::NTR) = 0.2f;
    LeabraUnit* ru = static_cast<LeabraUnit*>(sg->Un(i, f.net));
    ru->dav = 1.0f;
    ru->SetUnitFlagState(Unit::LEARN, i == 0);
  }
  f.mtx_cs->Compute_dWt_CtLeabraXCAL(sg, f.U(f.in, 0), f.net);
  EXPECT_FLOAT_EQ(sg->OwnCn(0, BaseCons::DWT), 0.04f);
  EXPECT_FLOAT_EQ(sg->OwnCn(0, MatrixConSpec::TR), 0.4f);   // mnt_decay 0.5
  EXPECT_FLOAT_EQ(sg->OwnCn(1, MatrixConSpec::TR), 0.2f);   // no_mnt_decay 1
  EXPECT_EQ(sg->OwnCn(1, MatrixConSpec::NTR), 0.0f);

  f.mtx_cs->ignore_unlearnable = true;
  f.net->unlearnable_trial = true;
  sg->OwnCn(0, MatrixConSpec::NTR) = 0.7f;
  f.mtx_cs->Compute_dWt_CtLeabraXCAL(sg, f.U(f.in, 0), f.net);
  EXPECT_EQ(sg->OwnCn(0, MatrixConSpec::NTR), 0.7f);
  EXPECT_FLOAT_EQ(sg->OwnCn(0, BaseCons::DWT), 0.04f);
}

TEST(PbwmMatrix, NetinModulationByNoGoRefractoryAndDeepActivity) {
  PbwmFixture f;
  f.BuildAll();
  auto set_net = [&](LeabraLayer* l, float v) { FOREACH_LEAF(Unit, u, l->units) u->net = v; };
  struct Case {
    float nogo_avg, refract;
    int mnt;
    float factor;
  } cases[] = {{0.5f, 0.0f, 1, 0.8f}, {3.0f, 0.0f, 1, 0.0f}, {0.0f, 0.5f, 1, 0.5f},
               {0.0f, 0.5f, 0, 1.0f}, {0.0f, 0.5f, 2, 1.0f}, {0.5f, 0.5f, 1, 0.4f}};
  for (const Case& k : cases) {
    f.go_ls->matrix.refract_inhib = k.refract;
    f.Gd(f.nogo, 0)->acts.avg = k.nogo_avg;
    f.Gd(f.go, 0)->mnt_count = k.mnt;
    set_net(f.go, 1.0f);
    f.go_ls->Compute_GoNetinMods(f.go, f.net);
    EXPECT_FLOAT_EQ(f.U(f.go, 0)->net, k.factor) << k.nogo_avg << " " << k.refract << " " << k.mnt;
    EXPECT_EQ(f.U(f.go, 4)->net, 1.0f);   // stripe 1 untouched
  }
  // NoGo deep gain: only through a marker projection from the PFC layer
  f.Gd(f.pfc, 1)->acts_ctxt.avg = 0.4f;
  set_net(f.nogo, 1.0f);
  f.nogo_ls->Compute_NoGoNetinMods(f.nogo, f.net);
  EXPECT_EQ(f.U(f.nogo, 4)->net, 1.0f);   // no PFC projection at all
  Projection* p = f.Link(f.nogo, f.pfc, f.plain);   // first PFC projection is not a marker
  f.Link(f.nogo, f.pfc, f.marker);
  (void)p;
  f.net->Build();
  f.net->Connect();
  f.Gd(f.pfc, 1)->acts_ctxt.avg = 0.4f;
  set_net(f.nogo, 1.0f);
  f.nogo_ls->Compute_NoGoNetinMods(f.nogo, f.net);
  EXPECT_EQ(f.U(f.nogo, 4)->net, 1.0f);
  f.nogo->projections.FastEl(f.nogo->projections.size - 2)->SetConSpec(f.marker);
  f.nogo_ls->Compute_NoGoNetinMods(f.nogo, f.net);
  EXPECT_FLOAT_EQ(f.U(f.nogo, 4)->net, 1.2f);   // 1 + 0.5 * 0.4
  EXPECT_FLOAT_EQ(f.Gd(f.nogo, 1)->nogo_deep, 0.2f);
}

TEST(PbwmMatrix, LearningDopamineIsScaledOnceFromTheSendersValue) {
  PbwmFixture f;
  f.BuildAll();
  struct Case {
    MatrixLayerSpec* ls;
    LeabraLayer* lay;
    bool gains;
    float dav_in, sev_in, dav, sev;
  } cases[] = {{f.go_ls, f.go, false, 2.0f, 1.0f, 0.1f, 0.1f},
               {f.nogo_ls, f.nogo, false, 2.0f, 1.0f, -0.1f, -0.1f},
               {f.go_ls, f.go, true, -1.0f, 0.0f, -0.2f, 0.0f},     // go_n 2 doubles negative dopamine
               {f.nogo_ls, f.nogo, true, 1.0f, 0.0f, -0.1f, -0.0f}}; // NoGo: gain not applied to Go's go_n
  for (const Case& k : cases) {
    k.ls->go_nogo_gain.on = k.gains;
    k.ls->go_nogo_gain.go_n = 2.0f;
    LeabraUnit* u = f.U(k.lay, 1);
    u->dav = k.dav_in;
    u->sev = k.sev_in;
    for (int cyc = 0; cyc < 3; ++cyc) {   // no fresh value: the learning value stays
      k.ls->Compute_LearnDaVal(k.lay, f.net);
      EXPECT_FLOAT_EQ(u->dav, k.dav) << k.lay->name << " cycle " << cyc;
      EXPECT_FLOAT_EQ(u->sev, k.sev);
    }
  }
  // a fresh value from a sender is taken again
  LeabraUnit* u = f.U(f.go, 1);
  u->dav = 4.0f;
  f.go_ls->Compute_LearnDaVal(f.go, f.net);
  EXPECT_FLOAT_EQ(u->dav, 0.4f);   // sev is still the last sender's -1 -> gain 0.1 -> 0 here
}

TEST(PbwmMatrix, GatingActivationsFollowTheSNrRecords) {
  PbwmFixture f;
  f.BuildAll();
  f.net->train_mode = Network::TRAIN;
  f.snr_ls->Trial_Init_Layer(f.snr, f.net);
  auto set_acts = [&](float v) {
    FOREACH_LEAF(Unit, un, f.go->units) {
      LeabraUnit* u = static_cast<LeabraUnit*>(un);
      u->act = u->act_eq = u->act_nd = u->act_lrn = v;
    }
  };
  for (int i = 0; i < 4; ++i) static_cast<LeabraUnit*>(f.in->units.Leaf(i))->act_eq = 0.5f;
  // stripe 0 gates on cycle 22; stripe 1 never does
  for (int c = 0; c <= 30; ++c) {
    const float a = 0.1f + 0.01f * c;
    set_acts(a);
    f.Gate(0)->act_eq = c >= 22 ? 0.9f : 0.1f;
    f.Gate(1)->act_eq = 0.1f;
    f.GateStep(c);
    f.go_ls->Compute_GatingActs(f.go, f.net);
    LeabraUnit* g0 = f.U(f.go, 0);
    LeabraUnit* g1 = f.U(f.go, 4);
    if (c < 20) { EXPECT_EQ(g1->act_m2, 0.0f); }
    if (c >= 20 && c < 25) { EXPECT_FLOAT_EQ(g1->act_m2, a) << c; }
    if (c >= 25) {
      EXPECT_EQ(g1->act_eq, 0.0f) << c;
      EXPECT_EQ(g1->act_mid, 0.0f);
    }
    if (c == 22) {
      EXPECT_FLOAT_EQ(g0->act_mid, a);
      EXPECT_TRUE(f.Gd(f.go, 0)->go_fired_now);
    }
    if (c > 25) { EXPECT_FLOAT_EQ(g0->act_eq, 0.1f + 0.01f * 22); }
  }
  EXPECT_FALSE(f.U(f.go, 0)->HasLearnFlag());   // the gating trial is not continued maintenance
  // the trace of the gating cycle: sender 0.5 x receiver act at cycle 22
  LeabraSendCons* sg = GoSend(f, 0);
  EXPECT_FLOAT_EQ(sg->OwnCn(0, MatrixConSpec::NTR), 0.5f * (0.1f + 0.01f * 22));
  EXPECT_EQ(sg->OwnCn(4, MatrixConSpec::NTR), 0.0f);   // stripe 1 recorded nothing

  // the next trial: continued maintenance sets LEARN after the window
  f.snr_ls->Trial_Init_Layer(f.snr, f.net);
  f.Gate(0)->act_eq = 0.9f;
  f.GateStep(21);
  f.go_ls->Compute_GatingActs(f.go, f.net);
  f.GateStep(30);
  f.go_ls->Compute_GatingActs(f.go, f.net);
  EXPECT_FALSE(f.U(f.go, 0)->HasLearnFlag());   // mnt_count 0: it gated again

  // a testing trial records no trace
  sg->OwnCn(0, MatrixConSpec::NTR) = 0.0f;
  f.net->train_mode = Network::TEST;
  f.snr_ls->Trial_Init_Layer(f.snr, f.net);
  f.Gate(0)->act_eq = 0.9f;
  f.GateStep(21);
  f.go_ls->Compute_GatingActs(f.go, f.net);
  EXPECT_EQ(sg->OwnCn(0, MatrixConSpec::NTR), 0.0f);
  EXPECT_TRUE(f.Gd(f.go, 0)->go_fired_now);
}

TEST(PbwmMatrix, CheckRefusesBrokenCircuits) {
  {
    PbwmFixture f;
    f.BuildAll();
    taMsgCapture cap;
    EXPECT_TRUE(f.go_ls->CheckConfig_Layer(f.go, false)) << cap.Last();
    EXPECT_TRUE(f.nogo_ls->CheckConfig_Layer(f.nogo, false)) << cap.Last();
  }
  {  // the SNr layer after the Matrix layer: gating seen a cycle late -- refused
    PbwmFixture f;
    f.net->layers.MoveIdx(f.net->layers.FindEl(f.snr), f.net->layers.size - 1);
    f.BuildAll();
    taMsgCapture cap;
    EXPECT_FALSE(f.go_ls->CheckConfig_Layer(f.go, false));
    EXPECT_TRUE(cap.Contains("must be *before* this layer in list of layers")) << cap.Last();
  }
  {  // NoGo partner with fewer stripes
    PbwmFixture f;
    PbwmFixture::Stripes(f.nogo, 1, 4);
    f.BuildAll();
    taMsgCapture cap;
    EXPECT_FALSE(f.go_ls->CheckConfig_Layer(f.go, false));
    EXPECT_TRUE(cap.Contains("NoGo Matrix layer does not have same number of stripes as we do!")) << cap.Last();
    // the cycle steps stay inside the records that exist
    f.Gd(f.go, 1)->mnt_count = 1;
    f.go_ls->Compute_GoNetinMods(f.go, f.net);
  }
  {  // a plain unit spec; symmetric weights repaired
    PbwmFixture f;
    f.BuildAll();
    f.mtx_cs->wt_limits.sym = true;
    taMsgCapture cap;
    EXPECT_TRUE(f.go_ls->CheckConfig_Layer(f.go, false)) << cap.Last();
    EXPECT_FALSE(f.mtx_cs->wt_limits.sym);
    EXPECT_TRUE(cap.Contains("requires recv connections to have wt_limits.sym=false")) << cap.Last();
    f.go->SetUnitSpec(f.NewSpec<LeabraUnitSpec>());
    cap.Clear();
    EXPECT_FALSE(f.go_ls->CheckConfig_Layer(f.go, false));
    EXPECT_TRUE(cap.Contains("UnitSpec must be MatrixUnitSpec!")) << cap.Last();
  }
}

TEST(PbwmMatrix, UnitSpecDefaultsAndUnitNames) {
  PbwmFixture f;
  f.BuildAll();
  EXPECT_TRUE(dynamic_cast<MatrixBiasSpec*>(f.mtx_us->bias_spec.SPtr()));
  EXPECT_EQ(f.mtx_us->act.i_thr, LeabraActFunExSpec::NO_AH);
  EXPECT_EQ(f.mtx_us->maxda.val, MaxDaSpec::NO_MAX_DA);
  EXPECT_FLOAT_EQ(f.mtx_us->g_bar.a, 0.03f);
  f.go_ls->gating_type = SNrThalLayerSpec::MNT_OUT;
  f.go_ls->NameMatrixUnits(f.go, f.net);
  EXPECT_EQ(f.go->units.Leaf(5)->name, "mo");
  EXPECT_EQ(f.go->GetUserData("tonic_da").toFloat(), 0.0f);
}

TEST(PbwmMatrix, StripesPastTheSNrLayerAreLeftAlone) {
  // Go, NoGo and PFC with three stripes, the SNr layer still built with two
  PbwmFixture f(1, 3);
  PbwmFixture::Stripes(f.snr, 2, 1);
  f.BuildAll();
  ASSERT_EQ(f.snr->ungp_data.size, 2);
  for (int c : {10, 22, 30}) {
    FOREACH_LEAF(Unit, un, f.go->units) static_cast<LeabraUnit*>(un)->act_eq = 0.5f;
    FOREACH_LEAF(Unit, pu, f.pfc->units) static_cast<LeabraUnit*>(pu)->act_ctxt = 0.5f;
    for (int g = 0; g < 2; ++g) f.Gate(g)->act_eq = 0.9f;
    f.GateStep(c);
    f.go_ls->Compute_GatingActs(f.go, f.net);
    f.go_ls->Compute_GoNetinMods(f.go, f.net);
    f.pfc_ls->Compute_GateCycle(f.pfc, f.net);
    EXPECT_EQ(f.U(f.go, 8)->act_eq, 0.5f) << c;   // stripe 2 has no SNr stripe: untouched
    EXPECT_EQ(f.U(f.pfc, 8)->act_ctxt, 0.5f) << c;
    EXPECT_EQ(f.Gd(f.go, 2)->mnt_count, -1);
  }
  EXPECT_TRUE(f.Gd(f.go, 1)->go_fired_trial);   // the stripes that exist gate as usual
}

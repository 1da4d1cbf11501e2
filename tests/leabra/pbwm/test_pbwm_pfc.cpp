// PFC units, connections and layer.

#include <gtest/gtest.h>

#include "LayerActUnitSpec.h"
#include "LeabraSendCons.h"
#include "LeabraTICtxtLayerSpec.h"
#include "PFCDeepGatedConSpec.h"
#include "pbwm_fixture.h"
#include "taMsgSink.h"

TEST(PbwmPfc, TrialStartMaintainsDecaysDriftsAndEndsMaintenance) {
  // A limit clears the context once mnt + 1 reaches max_maint: with 2, a count of 0 survives and a
  // count of 1 does not. Decay scales what is left, 0.5 * 0.9 = 0.45 and then 0.405. Drift moves
  // act_ctxt toward net_ctxt, 0.2 + 0.5 * (0.6 - 0.2) = 0.4, and needs a stripe that is
  // maintaining.
  struct Case {
    int max_maint;
    float decay, drift;
    bool gated_last;
    int mnt;
    float ctxt, net_ctxt, want;
  } cases[] = {
      {1, 0.0f, 0.0f, true, 0, 0.5f, 0.0f, 0.0f},    // max_maint 1: cleared the trial after gating
      {2, 0.0f, 0.0f, true, 0, 0.5f, 0.0f, 0.5f},    // max_maint 2 survives one trial ...
      {2, 0.0f, 0.0f, false, 1, 0.5f, 0.0f, 0.0f},   // ... and is cleared at the next
      {-1, 0.0f, 0.0f, false, 9, 0.5f, 0.0f, 0.5f},  // no limit
      {-1, 0.1f, 0.0f, false, 1, 0.5f, 0.0f, 0.45f}, // decay 0.1
      {-1, 0.1f, 0.0f, false, 2, 0.45f, 0.0f, 0.405f},
      {-1, 0.0f, 0.5f, false, 1, 0.2f, 0.6f, 0.4f},  // drift toward the superficial context
      {-1, 0.0f, 0.5f, false, -1, 0.2f, 0.6f, 0.2f}, // an empty stripe does not drift
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.max_maint << " " << k.decay << " " << k.drift << " " << k.mnt);
    PbwmFixture f;
    f.pfc_ls->gate.max_maint = k.max_maint;
    f.pfc_ls->gate.ctxt_decay = k.decay;
    f.pfc_ls->gate.ctxt_drift = k.drift;
    f.pfc_ls->UpdateAfterEdit();
    f.BuildAll();
    PBWMUnGpData* r = f.Gd(f.pfc, 0);
    // The state of the previous trial is written straight into the PFC layer's record, so no
    // gating cycles need to run. Unit 1 belongs to stripe 0, as each stripe has four units.
    r->go_fired_trial = k.gated_last;
    r->mnt_count = k.mnt;
    LeabraUnit* u = f.U(f.pfc, 1);
    u->act_ctxt = k.ctxt;
    u->net_ctxt = k.net_ctxt;
    u->act_p = 0.7f;
    f.pfc_us->Trial_Init_Unit(u, f.net, -1);
    EXPECT_FLOAT_EQ(u->act_ctxt, k.want);
    // misc_1 tells whether the stripe gated on the trial just ended, and it is set even when
    // max_maint clears the context.
    EXPECT_EQ(u->misc_1, k.gated_last ? 1.0f : 0.0f);
    if (k.gated_last && k.want > 0.0f) { EXPECT_EQ(u->p_act_p, 0.7f); }
  }
}

TEST(PbwmPfc, ContextChangesOnlyWhenTheStripeGates) {
  PbwmFixture f;
  f.BuildAll();
  LeabraUnit* u = f.U(f.pfc, 0);
  u->act_ctxt = 0.3f;
  u->net_ctxt = 0.8f;
  f.pfc_us->TI_Compute_CtxtAct(u, f.net);
  EXPECT_EQ(u->act_ctxt, 0.3f);   // maintained
  f.Gd(f.pfc, 0)->go_fired_trial = true;
  f.pfc_us->TI_Compute_CtxtAct(u, f.net);
  // Gating replaces the old context outright: the result is 0.8, not a mix of 0.3 and 0.8.
  EXPECT_EQ(u->act_ctxt, 0.8f);
  // a unit of another kind of layer is an ordinary unit
  LeabraUnit* o = f.U(f.out, 0);
  o->net_ctxt = 0.6f;
  f.pfc_us->TI_Compute_CtxtAct(o, f.net);
  EXPECT_EQ(o->act_ctxt, 0.6f);
  PFCLayerSpec* ls = nullptr;
  // For a unit outside a PFC layer the lookup returns null and ls stays null, so a caller has to
  // test the result before using either.
  EXPECT_EQ(f.pfc_us->PFCUnGpData(o, f.net, ls), nullptr);
  EXPECT_EQ(ls, nullptr);
}

TEST(PbwmPfc, LayerDampsEmptyStripesAndWeakensContextAtGating) {
  PbwmFixture f;
  f.pfc_ls->gate.pregate_gain = 0.5f;
  f.pfc_ls->gate.gate_ctxt_mod = 0.5f;
  f.BuildAll();
  f.snr_ls->Trial_Init_Layer(f.snr, f.net);
  // This must follow the trial start, which has just stepped the count to -2. It is set in the SNr
  // record because Compute_GateCycle takes the stripe state from there.
  f.Gd(f.snr, 1)->mnt_count = 1;   // stripe 1 maintains
  auto set_acts = [&]() {
    FOREACH_LEAF(Unit, un, f.pfc->units) {
      LeabraUnit* u = static_cast<LeabraUnit*>(un);
      u->act = u->act_eq = 0.6f;
    }
  };
  FOREACH_LEAF(Unit, un, f.pfc->units) static_cast<LeabraUnit*>(un)->act_ctxt = 0.8f;
  std::vector<float> ctxt0;
  for (int c = 0; c <= 30; ++c) {
    // Damping scales the activity in place, 0.6 * 0.5 = 0.3, so the full value is restored before
    // each cycle; otherwise it would be halved again and again.
    set_acts();
    f.Gate(0)->act_eq = c >= 25 ? 0.9f : 0.0f;   // gates on the last cycle of the window
    f.Gate(1)->act_eq = 0.0f;
    // The order matters: the SNr step decides, Compute_GateCycle brings the decision into the PFC
    // records, and only then does damping read them. That is how a stripe gating on cycle 25 is
    // already undamped on cycle 25.
    f.GateStep(c);
    f.pfc_ls->Compute_GateCycle(f.pfc, f.net);
    f.pfc_ls->Compute_PreGatedAct(f.pfc, f.net);
    ctxt0.push_back(f.U(f.pfc, 0)->act_ctxt);
    EXPECT_FLOAT_EQ(f.U(f.pfc, 0)->act, c < 25 ? 0.3f : 0.6f) << c;   // full activity from the gating cycle
    EXPECT_EQ(f.U(f.pfc, 4)->act, 0.6f);                              // maintaining: never damped
    if (c < 25) { EXPECT_EQ(f.U(f.pfc, 0)->da, 0.0f); }
  }
  // halved once, on the gating cycle, even when that is the last cycle of the window
  EXPECT_FLOAT_EQ(ctxt0[24], 0.8f);
  // The context goes from 0.8 to 0.4 here. Weakening it again on each later cycle would leave far
  // less than 0.4 by cycle 30.
  EXPECT_FLOAT_EQ(ctxt0[25], 0.4f);
  EXPECT_FLOAT_EQ(ctxt0[30], 0.4f);
  EXPECT_TRUE(f.net->init_netins_cycle_stat);
}

TEST(PbwmPfc, MaxMaintResetsTheSNrCounterAtTrialStart) {
  PbwmFixture f;
  f.pfc_ls->gate.max_maint = 2;
  f.BuildAll();
  std::vector<int> mnt;
  for (int t = 0; t < 4; ++t) {
    f.snr_ls->Trial_Init_Layer(f.snr, f.net);
    // The SNr layer has to start its trial first, since the PFC layer compares the freshly stepped
    // count with max_maint.
    f.pfc_ls->Trial_Init_Layer(f.pfc, f.net);
    mnt.push_back(f.Gd(f.pfc, 0)->mnt_count);
    f.Gate(0)->act_eq = t == 0 ? 0.9f : 0.0f;
    f.GateStep(20);
  }
  // gated on trial 0; stepped to 2 and reset to -1 at the start of trial 2
  EXPECT_EQ(mnt, (std::vector<int>{-2, 1, -1, -2}));
}

TEST(PbwmPfc, DeepGatedProjectionReachesOnlyGatedStripes) {
  PbwmFixture f;
  LeabraLayer* deep = f.AddLayer("Deep", 2);
  Projection* p = f.Link(f.pfc, deep, f.NewSpec<PFCDeepGatedConSpec>());
  (void)p;
  f.BuildAll();
  f.net->netin_fixed = false;
  // Unit 0 lies in stripe 0 and unit 4 is the first of stripe 1. Once their scales are computed,
  // the deep projection delivers nothing to either until its stripe gates.
  f.pfc_us->Compute_NetinScale(f.U(f.pfc, 0), f.net, -1.0f);
  f.pfc_us->Compute_NetinScale(f.U(f.pfc, 4), f.net, -1.0f);
  LeabraSendCons* sg = nullptr;
  for (SendCons* s : f.U(deep, 0)->send)
    if (s->prjn->layer == f.pfc) sg = static_cast<LeabraSendCons*>(s);
  ASSERT_TRUE(sg);
  auto send = [&]() {
    // Clearing net_delta first makes each check see the result of one send only.
    FOREACH_LEAF(Unit, u, f.pfc->units) static_cast<LeabraUnit*>(u)->net_delta = 0.0f;
    sg->GetConSpec();
    static_cast<PFCDeepGatedConSpec*>(sg->GetConSpec())->Send_NetinDelta(sg, f.net, -1, 1.0f);
  };
  send();
  EXPECT_EQ(f.U(f.pfc, 0)->net_delta, 0.0f);
  EXPECT_EQ(f.U(f.pfc, 4)->net_delta, 0.0f);
  // stripe 1 gates: its scale is restored, stripe 0 stays closed
  f.Gd(f.snr, 1)->go_fired_now = f.Gd(f.snr, 1)->go_fired_trial = true;
  f.net->ct_cycle = 30;
  f.pfc_ls->Compute_GateCycle(f.pfc, f.net);
  send();
  EXPECT_EQ(f.U(f.pfc, 0)->net_delta, 0.0f);
  // Only the sign is checked, as the amount depends on the weights and the computed scale.
  EXPECT_GT(f.U(f.pfc, 4)->net_delta, 0.0f);
}

TEST(PbwmPfc, EditsAndCheckRepairs) {
  PbwmFixture f;
  {
    taMsgCapture cap;
    f.pfc_ls->pfc_type = SNrThalLayerSpec::OUTPUT;
    f.pfc_ls->UpdateAfterEdit();
    // An output stripe type does not keep the unlimited default of -1: the edit changes it to 1
    // with a message. The maintenance type below keeps -1.
    EXPECT_EQ(f.pfc_ls->gate.max_maint, 1);
    EXPECT_TRUE(cap.Contains("you don't want max_maint to be -1")) << cap.Last();
    PFCLayerSpec mnt;
    mnt.UpdateAfterEdit();
    EXPECT_EQ(mnt.gate.max_maint, -1);
    f.pfc_ls->pfc_type = SNrThalLayerSpec::MNT;
  }
  f.BuildAll();
  // Four settings are put out of order at once. The check repairs each of them and still returns
  // true, unlike the missing projection at the end, which it cannot repair.
  f.net->mid_minus_cycle = 3;
  f.net->no_plus_test = true;
  f.pfc_ls->gate.max_maint = 0;
  f.pfc_us->hyst.init = true;
  {
    taMsgCapture cap;
    EXPECT_TRUE(f.pfc_ls->CheckConfig_Layer(f.pfc, false)) << cap.Last();
    EXPECT_EQ(f.net->mid_minus_cycle, 40);
    EXPECT_FALSE(f.net->no_plus_test);
    EXPECT_EQ(f.pfc_ls->gate.max_maint, 1);
    EXPECT_FALSE(f.pfc_us->hyst.init);
    EXPECT_TRUE(cap.Contains("requires LeabraNetwork mid_minus_cycle >= 5")) << cap.Last();
    EXPECT_TRUE(cap.Contains("max_maint == 0 is forbidden!"));
  }
  f.net->mid_minus_cycle = 5;
  EXPECT_TRUE(f.pfc_ls->CheckConfig_Layer(f.pfc, true));
  // Five is the smallest value accepted and is left alone, whereas 3 was raised to 40 and not
  // merely to the minimum.
  EXPECT_EQ(f.net->mid_minus_cycle, 5);
  // without an SNr/thalamus input the check fails
  f.pfc->projections.RemoveIdx(1);
  taMsgCapture cap;
  EXPECT_FALSE(f.pfc_ls->CheckConfig_Layer(f.pfc, false));
  EXPECT_TRUE(cap.Contains("no projection from SNrThal Layer found")) << cap.Last();
}

TEST(PbwmPfc, TemporalCopyTakesTheCurrentActivityOfAGatedStripe) {
  PbwmFixture f;
  LeabraLayer* deep = f.AddLayer("PFCd", 4);
  PbwmFixture::Stripes(deep, 2, 4);
  LeabraTICtxtLayerSpec* ts = f.NewSpec<LeabraTICtxtLayerSpec>();
  ts->pfc_gate_dynamic_updt = true;
  deep->SetLayerSpec(ts);
  deep->SetUnitSpec(f.NewSpec<LayerActUnitSpec>());
  // One-to-one links make unit i of the copy layer follow unit i of the PFC layer, so the stripes
  // of the two layers line up.
  f.Link(deep, f.pfc, f.marker, OneToOnePrjnSpec::StatTypeDef());
  f.BuildAll();
  for (int i = 0; i < 8; ++i) {
    f.U(f.pfc, i)->act = 0.9f;
    f.U(f.pfc, i)->p_act_p = 0.2f;
  }
  f.Gd(f.pfc, 1)->go_fired_trial = true;
  ts->Compute_ActFmSource(deep, f.net);
  // Unit 0 is in the stripe that did not gate and gets the earlier activity in p_act_p. Unit 5 is
  // in stripe 1, which gated, and gets the current act.
  EXPECT_EQ(f.U(deep, 0)->act, 0.2f);
  EXPECT_EQ(f.U(deep, 5)->act, 0.9f);
  {
    taMsgCapture cap;
    EXPECT_TRUE(ts->CheckConfig_Layer(deep, false)) << cap.Last();
  }
  // from a layer that is not a PFC layer the option is switched off
  deep->projections.FastEl(0)->SetCustomFrom(f.in);
  f.net->Build();
  f.net->Connect();
  taMsgCapture cap;
  // The result is not tested here; what counts is the message and the option being cleared.
  ts->CheckConfig_Layer(deep, false);
  EXPECT_TRUE(cap.Contains("pfc_gate_dynamic_updt only works if it is receiving from a pfc layer")) << cap.Last();
  EXPECT_FALSE(ts->pfc_gate_dynamic_updt);
}

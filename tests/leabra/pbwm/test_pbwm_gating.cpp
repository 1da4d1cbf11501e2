// Stripe records and the SNr/thalamus gating layer.

#include <gtest/gtest.h>

#include "Layer_Group.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "pbwm_fixture.h"
#include "taMsgSink.h"

// New records read mnt_count -1, a state of their own: a trial start takes an empty stripe on to
// -2 and below. CopyPBWMData carries the gating state across and leaves the target's activation
// statistics alone, while plain assignment takes both.
TEST(PbwmGating, RecordsStartEmptyAndCopyLeavesStatistics) {
  PbwmFixture f;
  f.BuildAll();
  for (LeabraLayer* l : {f.snr, f.go, f.nogo, f.pfc}) {
    ASSERT_EQ(l->ungp_data.size, 2) << l->name;
    for (int g = 0; g < 2; ++g) {
      PBWMUnGpData* r = f.Gd(l, g);
      ASSERT_TRUE(r) << l->name;
      EXPECT_EQ(r->mnt_count, -1);
      EXPECT_EQ(r->prv_mnt_count, -1);
      EXPECT_EQ(r->go_cycle, -1);
      EXPECT_FALSE(r->go_fired_now || r->go_fired_trial);
    }
  }
  PBWMUnGpData* a = f.Gd(f.snr, 0);
  a->mnt_count = 3;
  a->go_fired_trial = true;
  a->nogo_deep = 0.25f;
  a->acts.avg = 0.7f;
  PBWMUnGpData* b = f.Gd(f.go, 0);
  b->acts.avg = 0.2f;
  b->CopyPBWMData(*a);
  EXPECT_EQ(b->mnt_count, 3);
  EXPECT_TRUE(b->go_fired_trial);
  EXPECT_EQ(b->nogo_deep, 0.25f);
  // The source average is 0.7, so 0.2 shows that the target kept its own.
  EXPECT_EQ(b->acts.avg, 0.2f);
  {
    // the same from a program, into a record not yet copied
    PBWMUnGpData* d = f.Gd(f.nogo, 0);
    d->acts.avg = 0.4f;
    ZscStandaloneHost host;
    // Both variables hold pointers to the network's own records, so what the script does to d can
    // be checked below through the C++ pointer.
    host.AddVar("a", PBWMUnGpData::StatTypeDef(), Variant((taBase*)a));
    host.AddVar("d", PBWMUnGpData::StatTypeDef(), Variant((taBase*)d));
    ZscScript s;
    taMsgCapture cap;
    ASSERT_TRUE(s.Compile("d.CopyPBWMData(a);", &host)) << cap.Last();
    ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(d->mnt_count, 3);
    EXPECT_TRUE(d->go_fired_trial);
    EXPECT_EQ(d->nogo_deep, 0.25f);
    EXPECT_EQ(d->acts.avg, 0.4f);
  }
  // a full copy takes the statistics too
  PBWMUnGpData c;
  c = *a;
  EXPECT_EQ(c.acts.avg, 0.7f);
  EXPECT_EQ(c.mnt_count, 3);
  // weight initialisation empties every stripe again
  f.net->Init_Weights();
  EXPECT_EQ(f.Gd(f.snr, 0)->mnt_count, -1);
  EXPECT_FALSE(f.Gd(f.snr, 0)->go_fired_trial);
}

// first cycle on which act_eq is at threshold -> cycle on which Go fires (-1 none), window 20..25
TEST(PbwmGating, WindowIsInclusiveAndAStripeFiresOnce) {
  // Reaching threshold on cycle 19 still has to wait for the window to open at 20, and reaching it
  // on 26 comes after the last window cycle, so nothing fires.
  struct Case {
    int reach;
    int fires;
  } cases[] = {{19, 20}, {20, 20}, {25, 25}, {26, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.reach);
    PbwmFixture f;
    f.BuildAll();
    f.snr_ls->Trial_Init_Layer(f.snr, f.net);
    int fired_on = -1;
    for (int c = 0; c < 40; ++c) {
      LeabraUnit* u = f.Gate(0);
      // The activations are written afresh on each cycle because GateStep overwrites them once the
      // window has closed. The value 0.5 equals go_thr, so meeting the threshold exactly is enough
      // to gate.
      u->act = u->act_eq = u->act_nd = u->act_lrn = c >= k.reach ? 0.5f : 0.3f;   // go_thr 0.5
      f.Gate(1)->act_eq = 0.3f;
      f.GateStep(c);
      if (f.Gd(f.snr, 0)->go_fired_now) {
        // fired_on is still -1 at the first firing, so a second cycle with go_fired_now set fails
        // here, even though the unit stays at threshold to the end of the loop.
        EXPECT_EQ(fired_on, -1) << "fired twice";
        fired_on = c;
      }
      if (c == 22) { EXPECT_EQ(f.Gate(1)->act_m2, 0.3f); }   // last value seen in the window
    }
    EXPECT_EQ(fired_on, k.fires);
    PBWMUnGpData* r = f.Gd(f.snr, 0);
    EXPECT_EQ(r->go_fired_trial, k.fires >= 0);
    EXPECT_EQ(r->go_cycle, k.fires);
    // Gating sets the count to 0. Without it the trial start alone has moved the count from -1 to
    // -2.
    EXPECT_EQ(r->mnt_count, k.fires >= 0 ? 0 : -2);
    // after the window: a fired stripe holds its gating value, the others are silent
    LeabraUnit* u = f.Gate(0);
    // In the last case the loop writes 0.5 on every cycle from 26 on, and the zero shows that
    // GateStep silences a stripe that did not fire in the window.
    EXPECT_EQ(u->act_eq, k.fires >= 0 ? 0.5f : 0.0f);
    EXPECT_EQ(u->act_mid, k.fires >= 0 ? 0.5f : 0.0f);
    EXPECT_EQ(f.Gate(1)->act, 0.0f);
    EXPECT_EQ(f.Gate(1)->act_m2, 0.3f);
    EXPECT_EQ(f.snr->GetUserData("n_fired_trial").toInt(), k.fires >= 0 ? 1 : 0);
  }
}

TEST(PbwmGating, GoOnTheLastWindowCycleIsNotNowForTheRestOfTheTrial) {
  PbwmFixture f;
  f.BuildAll();
  f.snr_ls->Trial_Init_Layer(f.snr, f.net);
  f.Gate(0)->act_eq = 0.6f;
  f.GateStep(25);
  EXPECT_TRUE(f.Gd(f.snr, 0)->go_fired_now);
  f.GateStep(26);
  EXPECT_FALSE(f.Gd(f.snr, 0)->go_fired_now);
  EXPECT_TRUE(f.Gd(f.snr, 0)->go_fired_trial);
  // Only act_eq was set by the test, so 0.6 in act comes from the gating step holding the gating
  // value after the window.
  EXPECT_EQ(f.Gate(0)->act, 0.6f);
}

TEST(PbwmGating, MaintenanceCountsTrialsAndResetsOnlyRealStripes) {
  PbwmFixture f;
  f.BuildAll();
  std::vector<int> s0, s1;
  for (int t = 0; t < 4; ++t) {
    f.snr_ls->Trial_Init_Layer(f.snr, f.net);
    f.Gate(0)->act_eq = t == 0 ? 0.9f : 0.0f;   // stripe 0 gates on the first trial only
    f.Gate(1)->act_eq = 0.0f;
    // A single step on cycle 20, the first of the window, is enough to gate, so each trial here
    // needs just one cycle.
    f.GateStep(20);
    s0.push_back(f.Gd(f.snr, 0)->mnt_count);
    s1.push_back(f.Gd(f.snr, 1)->mnt_count);
  }
  // The gating trial counts 0 and each later trial start adds one. A stripe that never gates
  // counts down instead: -1 after the build, then -2, -3, -4 and -5.
  EXPECT_EQ(s0, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(s1, (std::vector<int>{-2, -3, -4, -5}));
  // The first trial start moved the count from -1 to -2, and gating saved that before setting 0.
  // The three maintenance trials leave the saved value as it was.
  EXPECT_EQ(f.Gd(f.snr, 0)->prv_mnt_count, -2);   // it gated from the empty state

  EXPECT_TRUE(f.snr_ls->ResetMntCount(f.snr, 0));
  f.snr_ls->Trial_Init_Layer(f.snr, f.net);
  // Without the reset the count of 3 would have stepped up to 4. From the empty state it steps
  // down.
  EXPECT_EQ(f.Gd(f.snr, 0)->mnt_count, -2);
  {
    taMsgCapture cap;
    // With two stripes the valid indices are 0 and 1. An index off either end returns false and
    // reports one error.
    EXPECT_FALSE(f.snr_ls->ResetMntCount(f.snr, 2));
    EXPECT_FALSE(f.snr_ls->ResetMntCount(f.snr, -1));
    EXPECT_EQ(cap.errors(), 2);
    EXPECT_TRUE(cap.Contains("is not a stripe of layer:")) << cap.Last();
  }
  // Five trial starts from -1 give -6, so neither the reset of stripe 0 nor the refused calls
  // touched this stripe.
  EXPECT_EQ(f.Gd(f.snr, 1)->mnt_count, -6);
}

// A sequence start empties every stripe: the SNr/thalamus records the gating layers copy, and the
// PFC context, so the next trial counts from the empty state.
TEST(PbwmGating, ClearingContextEmptiesTheStripes) {
  PbwmFixture f;
  f.BuildAll();
  f.snr_ls->Trial_Init_Layer(f.snr, f.net);
  f.Gate(0)->act_eq = 0.9f;
  f.GateStep(20);
  f.snr_ls->Trial_Init_Layer(f.snr, f.net);   // maintaining: mnt_count 1
  // The PFC layer keeps its own copy of the records, so clearing has to reach both layers. The
  // copy comes after the trial start in order to pick up 1 and not the 0 of the gating trial.
  f.pfc_ls->CopySNrThalGpData(f.pfc, f.net);
  ASSERT_EQ(f.Gd(f.pfc, 0)->mnt_count, 1);
  f.U(f.pfc, 0)->act_ctxt = 0.5f;
  f.net->TI_ClearContext();
  for (LeabraLayer* l : {f.snr, f.pfc}) {
    const PBWMUnGpData* r = f.Gd(l, 0);
    EXPECT_FALSE(r->go_fired_trial) << l->name;
    EXPECT_EQ(r->go_cycle, -1) << l->name;
    EXPECT_EQ(r->mnt_count, -1) << l->name;
  }
  EXPECT_EQ(f.U(f.pfc, 0)->act_ctxt, 0.0f);
  f.snr_ls->Trial_Init_Layer(f.snr, f.net);
  // A count of 1 that had survived the clearing would have stepped to 2 here.
  EXPECT_EQ(f.Gd(f.snr, 0)->mnt_count, -2);
}

TEST(PbwmGating, StatisticsCountGatedStripesByType) {
  // 1 input, 2 maintenance and 1 output stripe in one SNr layer
  PbwmFixture f(1, 2);
  f.AddGo("Go_in", 1, SNrThalLayerSpec::INPUT);
  f.AddGo("Go_out", 1, SNrThalLayerSpec::OUTPUT);
  // The fixture made two SNr stripes for its own Go layer, and the two extra Go layers add one
  // each. The resize has to precede BuildAll so that units and records exist for all four.
  PbwmFixture::Stripes(f.snr, 4, 1);
  f.BuildAll();
  int n_in, n_mnt, n_out, n_mo, n_om;
  // Stripes are laid out as input, maintenance, output: one input stripe puts maintenance at 1,
  // and two maintenance stripes put output at 1 + 2 = 3. No single Go layer has the combined type,
  // so asking for it gives -1.
  EXPECT_EQ(f.snr_ls->SNrThalStartIdx(f.snr, SNrThalLayerSpec::MNT, n_in, n_mnt, n_out, n_mo, n_om), 1);
  EXPECT_EQ(f.snr_ls->SNrThalStartIdx(f.snr, SNrThalLayerSpec::OUTPUT, n_in, n_mnt, n_out, n_mo, n_om), 3);
  EXPECT_EQ(f.snr_ls->SNrThalStartIdx(f.snr, SNrThalLayerSpec::IN_MNT_OUT, n_in, n_mnt, n_out, n_mo, n_om), -1);
  EXPECT_EQ(f.snr_ls->gating_types, SNrThalLayerSpec::IN_MNT_OUT);
  EXPECT_EQ(f.Gd(f.snr, 3) != nullptr, true);

  f.snr_ls->Trial_Init_Layer(f.snr, f.net);
  // Stripe 1 is left out, so one of the two maintenance stripes gates and the total is 3 of 4.
  for (int g = 0; g < 4; ++g) f.Gate(g)->act_eq = (g == 0 || g == 2 || g == 3) ? 0.9f : 0.0f;
  f.GateStep(20);
  EXPECT_EQ(f.snr->GetUserData("n_gated_all").toFloat(), 3.0f);
  EXPECT_EQ(f.snr->GetUserData("n_gated_in").toFloat(), 1.0f);
  EXPECT_EQ(f.snr->GetUserData("n_gated_mnt").toFloat(), 1.0f);
  EXPECT_EQ(f.snr->GetUserData("n_gated_out").toFloat(), 1.0f);
  EXPECT_EQ(f.snr->GetUserData("min_mnt_count").toFloat(), -2.0f);   // stripe 1 empty for two trials
  EXPECT_EQ(f.snr->GetUserData("max_mnt_count").toFloat(), 0.0f);
  EXPECT_EQ(f.snr->GetUserData("n_fired_now").toInt(), 3);
}

TEST(PbwmGating, CheckSizesTheLayerFromItsGoInputsAndFailsUntilRebuilt) {
  PbwmFixture f(1, 2);
  f.BuildAll();
  {
    taMsgCapture cap;
    EXPECT_TRUE(f.snr_ls->CheckConfig_Layer(f.snr, false)) << cap.Last();
    EXPECT_EQ(f.snr_ls->gating_types, SNrThalLayerSpec::MNT);
  }
  PbwmFixture::Stripes(f.snr, 5, 1);
  f.net->Build();
  {
    taMsgCapture cap;
    // Five stripes do not match the two of the Go layer. The check corrects gp_geom to 2 but still
    // returns false, because the units and records were built for five; after the next Build it
    // passes.
    EXPECT_FALSE(f.snr_ls->CheckConfig_Layer(f.snr, false));
    EXPECT_TRUE(cap.Contains("SNrThalLayer does not have an appropriate number of unit groups")) << cap.Last();
    EXPECT_EQ(f.snr->gp_geom.n, 2);
  }
  f.net->Build();
  EXPECT_EQ(f.snr->ungp_data.size, 2);
  EXPECT_TRUE(f.snr_ls->CheckConfig_Layer(f.snr, true));

  // only NoGo (or lesioned Go) inputs: no gating type, any size passes
  f.go->SetLayerFlag(Layer::LESIONED);
  PbwmFixture::Stripes(f.snr, 3, 1);
  f.net->Build();
  EXPECT_TRUE(f.snr_ls->CheckConfig_Layer(f.snr, true));
  EXPECT_EQ(f.snr_ls->gating_types, SNrThalLayerSpec::NO_GATE_TYPE);

  LeabraLayer* flat = f.AddLayer("Flat", 2);
  flat->SetLayerSpec(f.snr_ls);
  taMsgCapture cap;
  // The flat layer never went through Stripes, so it has no unit groups. The check turns the flag
  // on and fails all the same.
  EXPECT_FALSE(f.snr_ls->CheckConfig_Layer(flat, false));
  EXPECT_TRUE(flat->unit_groups);
  EXPECT_TRUE(cap.Contains("layer must have unit_groups = true")) << cap.Last();
}

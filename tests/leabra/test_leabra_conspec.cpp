// The Leabra connection spec's parameters: the expected-activity scale and its worked numbers,
// the scale conversion report, tolerance checks, defaults, the learning-rule switch and the
// current learning rate.

#include <gtest/gtest.h>

#include "LeabraBiasSpec.h"
#include "SchedItem.h"
#include "leabra_fixture.h"
#include "taMsgSink.h"

TEST(LeabraConSpec, ExpectedActivityScale) {
  WtScaleSpec ws;
  // Worked numbers: 25 of 100 senders are expected active, hence 1/25 when all connect. With 20
  // connections 0.25 * 20 = 5, plus 2 gives 1/7. With 2 connections the sum would be 3, more than
  // the connections there are, so 2 is used. At activity 0.004 the expected count of 0.4 is raised
  // to 1.
  struct Case {
    float savg, lay_sz, n_cons, scale;
  } cases[] = {
      {0.25f, 100, 100, 1.0f / 25.0f},   // full: 1 / expected active senders
      {0.25f, 100, 20, 1.0f / 7.0f},     // partial: 5 expected + sem_extra 2
      {0.25f, 100, 4, 1.0f / 3.0f},      // partial: 1 expected + 2
      {0.25f, 100, 2, 1.0f / 2.0f},      // partial, capped by the connections
      {0.004f, 100, 100, 1.0f},          // very low activity counts as one sender
      {0.004f, 100, 30, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(ws.SLayActScale(c.savg, c.lay_sz, c.n_cons), c.scale) << c.n_cons;
  // The two factors multiply to 1, so NetScale gives 1 and FullScale stays at the bare activity
  // scale of 1/25 = 0.04.
  ws.rel = 2.0f;
  ws.abs = 0.5f;
  EXPECT_FLOAT_EQ(ws.FullScale(0.25f, 100, 100), 0.04f);
  EXPECT_FLOAT_EQ(ws.NetScale(), 1.0f);
}

TEST(LeabraConSpec, WtScaleCvtReportsBothScales) {
  LeabraConSpec cs;
  taMsgCapture cap;
  cs.WtScaleCvt();
  ASSERT_EQ(cap.msgs.size(), 1u);
  const taString t = cap.Last();
  EXPECT_TRUE(t.contains("old_scale: 0.8")) << t;
  EXPECT_TRUE(t.contains("new_scale: 0.333333")) << t;
  // The suggested abs keeps the total scale unchanged: 1 * 0.8 / 0.333333 = 2.4.
  EXPECT_TRUE(t.contains("cur wt_scale.abs: 1 new abs to remain same: 2.4")) << t;
}

TEST(LeabraConSpec, AdaptRelNetinTolerancesAndTargets) {
  AdaptRelNetinSpec a;
  // The same gap of 0.03 is judged relative to the target: 0.03 / 0.2 is 15 %, inside the 20 %
  // limit, while 0.03 / 0.5 is 6 %, outside the 5 % one.
  EXPECT_TRUE(a.CheckInTolerance(0.2f, 0.23f));    // small target: 20 %
  EXPECT_FALSE(a.CheckInTolerance(0.5f, 0.53f));   // large target: 5 %
  taMsgCapture cap;
  a.trg_fm_input = 0.5f;
  a.UpdateAfterEdit();
  // Lowering this target from 0.85 to 0.5 leaves 0.15 from the other targets, so the sum drops
  // from 1 to 0.65 and the warning follows.
  EXPECT_FLOAT_EQ(a.trg_sum, 0.65f);
  EXPECT_TRUE(cap.Contains("target values do not sum to 1"));
  EXPECT_EQ(a.trg_fm_input, 0.5f);   // reported, not repaired
  a.on = true;
  a.Defaults();
  EXPECT_EQ(a.trg_fm_input, 0.85f);
  // Defaults resets the targets but leaves the on switch as the user set it.
  EXPECT_TRUE(a.on);
}

TEST(LeabraConSpec, DefaultsRestoreStrongValues) {
  LeabraFixture f;
  LeabraConSpec* cs = f.NewSpec<LeabraConSpec>();
  EXPECT_EQ(cs->rnd.mean, 0.5);
  EXPECT_EQ(cs->rnd.var, 0.25);
  EXPECT_EQ(cs->wt_limits.type, WeightLimits::MIN_MAX);
  EXPECT_TRUE(cs->wt_limits.sym);
  cs->rnd.mean = 0.1;
  cs->lrate = 0.3f;
  cs->wt_limits.max = 3.0f;
  // A value inside a nested spec is changed too, to show that the outer Defaults reaches its
  // members.
  cs->rel_net_adapt.tol_lg = 0.5f;
  cs->wt_scale.rel = 4.0f;   // no defaults of its own: kept
  cs->Defaults();
  EXPECT_EQ(cs->rnd.mean, 0.5);
  EXPECT_EQ(cs->lrate, 0.02f);
  EXPECT_EQ(cs->wt_limits.max, 1.0f);
  EXPECT_EQ(cs->rel_net_adapt.tol_lg, 0.05f);
  EXPECT_EQ(cs->wt_scale.rel, 4.0f);
}

TEST(LeabraConSpec, LearnRuleSwitchMovesOnlyTheExactDefaultRate) {
  LeabraFixture f;
  LeabraConSpec* cs = f.NewSpec<LeabraConSpec>();
  LeabraConSpec* other = f.NewSpec<LeabraConSpec>();
  LeabraBiasSpec* bias = f.NewSpec<LeabraBiasSpec>();
  // Both values are moved off the defaults before the switch, so that the rule change must leave
  // them alone, whereas cs still holds 0.02 and 1.0 and is moved to 0.01 and 1.25.
  other->lrate = 0.05f;
  other->wt_sig.off = 1.1f;
  f.net->learn_rule = LeabraNetwork::LEABRA_CHL;
  f.net->SetLearnRule();
  EXPECT_EQ(cs->learn_rule, LeabraConSpec::LEABRA_CHL);
  EXPECT_EQ(cs->lrate, 0.01f);
  EXPECT_EQ(cs->wt_sig.off, 1.25f);
  // Eval is held against the function computed directly with offset 1.25; a table still built for
  // the old offset would give another value at 0.5.
  EXPECT_FLOAT_EQ(cs->wt_sig_fun.Eval(0.5f), WtSigSpec::SigFun(0.5f, 6.0f, 1.25f));   // tables rebuilt
  EXPECT_EQ(other->lrate, 0.05f);
  EXPECT_EQ(other->wt_sig.off, 1.1f);
  EXPECT_EQ(bias->learn_rule, LeabraConSpec::LEABRA_CHL);
  EXPECT_EQ(bias->lrate, 0.02f);   // a derived type keeps its rate
  cs->SetLearnRule(f.net);         // same rule again: nothing moves
  EXPECT_EQ(cs->lrate, 0.01f);
  EXPECT_EQ(cs->wt_sig.off, 1.25f);
  // Switching back works by the same test in reverse: 0.01 and 1.25 are exactly the values the
  // other rule sets, so they return to 0.02 and 1.0.
  f.net->learn_rule = LeabraNetwork::CTLEABRA_CAL;
  f.net->SetLearnRule();
  EXPECT_EQ(cs->learn_rule, LeabraConSpec::CTLEABRA_CAL);
  EXPECT_EQ(cs->lrate, 0.02f);
  EXPECT_EQ(cs->wt_sig.off, 1.0f);
}

TEST(LeabraConSpec, CurrentRateFollowsTheSchedule) {
  LeabraFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 2);
  LeabraPrjn* p = f.AddLPrjn(out, in);
  f.BuildAll();
  LeabraConSpec* cs = f.ConSpecOf(p);
  ASSERT_NE(cs, nullptr);
  // Two steps: factor 1 from epoch 0 and 0.5 from epoch 10. At epoch 12 the second applies, giving
  // 0.02 * 0.5 = 0.01.
  cs->lrate_sched.SetSize(2);
  cs->lrate_sched.FastEl(0)->start_ctr = 0;
  cs->lrate_sched.FastEl(0)->start_val = 1.0f;
  cs->lrate_sched.FastEl(1)->start_ctr = 10;
  cs->lrate_sched.FastEl(1)->start_val = 0.5f;
  cs->lrate_sched.UpdateAfterEdit();
  f.net->epoch = 12;
  f.net->SetCurLrate();
  EXPECT_FLOAT_EQ(cs->cur_lrate, 0.01f);
  // Without a schedule the current rate is the plain lrate. It also leaves cur_lrate at 0.02, so
  // the 0.01 expected at the end can only come from a fresh computation.
  cs->lrs_value = LeabraConSpec::NO_LRS;
  f.net->SetCurLrate();
  EXPECT_FLOAT_EQ(cs->cur_lrate, 0.02f);
  // no reward layer to read: warned, and the schedule goes by epoch from then on
  cs->lrs_value = LeabraConSpec::EXT_REW_AVG;
  taMsgCapture cap;
  f.net->SetCurLrate();
  EXPECT_TRUE(cap.Contains("appropriate ExtRew layer not found for EXT_REW_AVG, reverting to EPOCH!"));
  EXPECT_EQ(cs->lrs_value, LeabraConSpec::EPOCH);
  // The fallback takes effect within the same call: epoch 12 selects the 0.5 step at once, not on
  // the next update.
  EXPECT_FLOAT_EQ(cs->cur_lrate, 0.01f);
}

TEST(LeabraConSpec, WeightInitResetsScalesWhenAsked) {
  LeabraFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 2);
  LeabraPrjn* p = f.AddLPrjn(out, in);
  f.BuildAll();
  LeabraConSpec* cs = f.ConSpecOf(p);
  cs->wt_scale.abs = 3.0f;
  f.net->Init_Weights();
  // With the init switch still off, weight initialization must keep a scale that was set by hand.
  EXPECT_EQ(cs->wt_scale.abs, 3.0f);
  cs->wt_scale_init.init = true;
  cs->wt_scale_init.abs = 1.5f;
  // Differs from the 1.5 given to abs, so that a mix-up of the two fields would show.
  cs->wt_scale_init.rel = 0.5f;
  f.net->Init_Weights();
  EXPECT_EQ(cs->wt_scale.abs, 1.5f);
  EXPECT_EQ(cs->wt_scale.rel, 0.5f);
}

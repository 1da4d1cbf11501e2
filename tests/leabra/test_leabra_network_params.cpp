// The Leabra network's parameters: record defaults and derived values, the repairs and
// warnings of an edit, the learning-rule switch, the inhibition-modulation curves and their
// graph table.

#include <gtest/gtest.h>

#include "DataTable.h"
#include "leabra_fixture.h"
#include "taMsgSink.h"

// Checks the parameter records by themselves and then through a LeabraNetwork. Editing a field
// changes nothing derived from it until UpdateAfterEdit runs, so the tests set fields, call it and
// read back derived values, repairs and captured warnings. A change of learn_rule is noticed
// against the rule recorded by the previous edit, which makes the order of edits matter. The
// remaining tests cover the inhibition curves and their table, the check for inhibitory
// projections, the thread flag masks and lookups in the type registry.
TEST(LeabraNetParams, RecordDefaultsAndDerivedValues) {
  CtTrialTiming t;
  EXPECT_EQ(t.total_cycles, 71);
  // inhib_start is minus plus plus, and total_cycles adds inhib on top: 70 and 71 by default, and
  // 30 + 10 + 0 = 40 for both after the edit below.
  EXPECT_EQ(t.inhib_start, 70);
  t.minus = 30;
  t.plus = 10;
  t.inhib = 0;
  t.UpdateAfterEdit();
  EXPECT_EQ(t.total_cycles, 40);
  EXPECT_EQ(t.inhib_start, 40);
  CtLrnTrigSpec lt;
  EXPECT_FLOAT_EQ(lt.davg_m_time, 1.0f / 0.03f);
  EXPECT_FLOAT_EQ(lt.davg_l_time, 2000.0f);
  // The increment is an inverse: steps of 0.025 reach 1 after 40 cycles. A delay of 0 has no
  // inverse, so the edit below must give a full step of 1.
  EXPECT_FLOAT_EQ(lt.lrn_delay_inc, 0.025f);
  lt.lrn_delay = 0;   // a pending trigger fires on the next cycle
  lt.UpdateAfterEdit();
  EXPECT_EQ(lt.lrn_delay_inc, 1.0f);
  CtSRAvgVals v;
  v.state = CtSRAvgVals::SRAVG_S;
  v.s_sum = 3;
  v.s_nrm = 0.33f;
  v.InitVals();
  EXPECT_EQ(v.state, CtSRAvgVals::NO_SRAVG);
  EXPECT_EQ(v.s_sum, 0.0f);
  // The norm resets to 1, not to 0 like the sum.
  EXPECT_EQ(v.s_nrm, 1.0f);
  CtLrnTrigVals tv;
  tv.lrn_plus = 0.5f;
  tv.lrn_plus_sum = 2.0f;
  tv.lrn_stats_n = 4;
  tv.Init_Stats_Sums();
  // Clearing the sums must leave the finished lrn_plus readable; it takes Init_Stats to reset that
  // too. davg_max restarts at a small positive value instead of 0.
  EXPECT_EQ(tv.lrn_plus, 0.5f);
  EXPECT_EQ(tv.lrn_plus_sum, 0.0f);
  EXPECT_EQ(tv.lrn_stats_n, 0);
  tv.Init_Stats();
  EXPECT_EQ(tv.lrn_plus, 0.0f);
  EXPECT_EQ(tv.davg_max, 0.001f);
}

TEST(LeabraNetParams, InhibModulationCurves) {
  CtSineInhibMod s;
  struct Case {
    int cyc;
    float v;
  } sin_cases[] = {{29, 0.0f}, {35, -0.1f}, {45, 0.2f}, {50, 0.0f}};
  for (const Case& c : sin_cases) EXPECT_NEAR(s.GetInhibMod(c.cyc, 0.1f, 0.2f), c.v, 1e-6f) << c.cyc;
  CtFinalInhibMod fm;
  // A linear ramp from cycle 20 to 25 that then holds: at 22 it is 2/5 of 0.05 = 0.02, and at 40
  // still the full 0.05.
  Case fin_cases[] = {{19, 0.0f}, {22, 0.02f}, {25, 0.05f}, {40, 0.05f}};
  for (const Case& c : fin_cases) EXPECT_NEAR(fm.GetInhibMod(c.cyc, 0.05f), c.v, 1e-7f) << c.cyc;
}

TEST(LeabraNetParams, EditRepairsWithWarnings) {
  LeabraFixture f;
  LeabraNetwork* n = f.net;
  taMsgCapture cap;
  // With 20 plus cycles, 19 is the highest start accepted as it is. A start of 20 is pulled back
  // to 20 - 2 = 18 with a warning.
  n->ct_sravg.plus_s_st = 19;
  n->UpdateAfterEdit();
  EXPECT_EQ(cap.warnings(), 0) << cap.Last();
  n->ct_sravg.plus_s_st = 20;
  n->UpdateAfterEdit();
  EXPECT_EQ(n->ct_sravg.plus_s_st, 18);
  EXPECT_TRUE(cap.Contains("ct_sravg.plus_s_st is higher than ct_time.plus (# of cycles in plus phase)just set it to plus-2"));
  n->off_errs = n->on_errs = false;
  n->UpdateAfterEdit();
  EXPECT_TRUE(n->off_errs && n->on_errs);
  EXPECT_TRUE(cap.Contains("can't have both off_errs and on_errs be off"));
  // intervals that count cycles never reach a division as 0
  cap.Clear();
  n->ct_sravg.interval = 0;
  n->net_misc.syn_dep_int = 0;
  n->UpdateAfterEdit();
  EXPECT_EQ(n->ct_sravg.interval, 1);
  EXPECT_EQ(n->net_misc.syn_dep_int, 1);
  // One warning for each repaired interval; the capture was cleared just before, so the earlier
  // repairs are not counted.
  EXPECT_EQ(cap.warnings(), 2);
}

TEST(LeabraNetParams, LearnRuleEditSwitchesTheRuleSettings) {
  LeabraFixture f;
  LeabraNetwork* n = f.net;
  n->UpdateAfterEdit();   // the first edit only records the rule
  EXPECT_TRUE(n->ct_time.use);
  EXPECT_EQ(n->maxda_stopcrit, -1.0f);
  // These values differ from what the CHL settings require, so the checks after the switch show
  // that both were really overwritten.
  n->phase_order = LeabraNetwork::MINUS_PLUS_NOTHING;
  n->cycle_max = 5;
  n->learn_rule = LeabraNetwork::LEABRA_CHL;
  n->UpdateAfterEdit();
  EXPECT_EQ(n->cycle_max, 60);
  EXPECT_EQ(n->min_cycles, 15);
  EXPECT_EQ(n->min_cycles_phase2, 35);
  EXPECT_EQ(n->maxda_stopcrit, 0.005f);
  EXPECT_FALSE(n->ct_time.use);
  EXPECT_EQ(n->phase_order, LeabraNetwork::MINUS_PLUS);
  n->maxda_stopcrit = 0.01f;   // under CHL only -1 is replaced
  n->UpdateAfterEdit();
  // The rule did not change in this edit, so a criterion chosen by the user survives. The switch
  // to CAL below does replace it, with -1.
  EXPECT_EQ(n->maxda_stopcrit, 0.01f);
  n->learn_rule = LeabraNetwork::CTLEABRA_CAL;
  n->UpdateAfterEdit();
  EXPECT_EQ(n->maxda_stopcrit, -1.0f);
  EXPECT_TRUE(n->ct_time.use);
  EXPECT_EQ(n->min_cycles, 0);
  EXPECT_EQ(n->ct_sravg.interval, 5);
  n->learn_rule = LeabraNetwork::CTLEABRA_XCAL;
  n->UpdateAfterEdit();
  // Moving between the two CT rules changes the interval as well: 5 under CAL, 1 under XCAL.
  EXPECT_EQ(n->ct_sravg.interval, 1);
}

TEST(LeabraNetParams, InhibCheckSkipsLesionedAndUnsetSenders) {
  LeabraFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* out = f.AddLayer("out", 2);
  LeabraPrjn* p = f.AddLPrjn(out, a);
  f.BuildAll();
  LeabraConSpec* cs = f.ConSpecOf(p);
  cs->inhib = true;
  a->SetLayerFlag(Layer::LESIONED);
  // Cleared by hand so that a later true can come from CheckInhibCons alone.
  f.net->inhib_cons_used = false;
  p->CheckInhibCons(f.net);
  EXPECT_FALSE(f.net->inhib_cons_used);
  a->ClearLayerFlag(Layer::LESIONED);
  // A projection with no sending layer set must be passed over without touching the flag.
  LeabraPrjn unset;
  unset.CheckInhibCons(f.net);
  EXPECT_FALSE(f.net->inhib_cons_used);
  // The same projection now raises the flag, which shows that the lesion was what held it back
  // before.
  p->CheckInhibCons(f.net);
  EXPECT_TRUE(f.net->inhib_cons_used);
}

TEST(LeabraNetParams, GraphInhibModWritesOneRowPerCycle) {
  LeabraFixture f;
  DataTable dt;
  f.net->ct_sin_i.burst_i = 0.02f;
  f.net->ct_fin_i.inhib_i = 0.05f;
  f.net->GraphInhibMod(true, &dt);
  ASSERT_EQ(dt.rows, 71);
  EXPECT_EQ(dt.GetValAsInt("ct_cycle", 35), 35);
  // The sine gives -0.02 at its burst peak and the true argument turns the sign. The final
  // inhibition of 0.05 adds nothing in this row.
  EXPECT_NEAR(dt.GetValAsFloat("inhib_mod", 35), 0.02f, 1e-6f);   // burst: less inhibition, flipped
  EXPECT_NEAR(dt.GetValAsFloat("inhib_mod", 70), 0.0f, 1e-6f);
  f.net->ct_time.minus = f.net->ct_time.plus = f.net->ct_time.inhib = 0;
  // The row count follows total_cycles, which stays at 71 until this edit recomputes it.
  f.net->ct_time.UpdateAfterEdit();
  f.net->GraphInhibMod(false, &dt);
  EXPECT_EQ(dt.rows, 0);
  // An empty run drops the rows of the earlier graph but keeps both columns, and graphing into the
  // same table again adds no further ones.
  EXPECT_EQ(dt.data.size, 2);
}

TEST(LeabraNetParams, ThreadFlagAccessors) {
  using N = LeabraNetwork;
  struct Step {
    const char* what;
    int op;   // 0 set, 1 clear, 2 state on, 3 state off
    N::ThreadFlags flg;
    int expect;
  };
  // The steps build on each other: each expected value is the whole mask after that step, so a
  // call that disturbs a neighbouring bit is caught.
  const Step steps[] = {
      {"set two bits", 0, (N::ThreadFlags)(N::NETIN | N::ACT), N::NETIN | N::ACT},
      {"set adds to what is there", 0, N::DWT, N::NETIN | N::ACT | N::DWT},
      {"clear only that bit", 1, N::ACT, N::NETIN | N::DWT},
      {"state off clears", 3, N::NETIN, N::DWT},
      {"state on sets", 2, N::SETTLE_INIT, N::DWT | N::SETTLE_INIT},
      {"clear all", 1, N::TF_ALL, N::TF_NONE},
  };
  LeabraNetwork net;
  net.thread_flags = N::TF_NONE;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.op == 0) net.SetThreadFlag(s.flg);
    else if (s.op == 1) net.ClearThreadFlag(s.flg);
    else net.SetThreadFlagState(s.flg, s.op == 2);
    EXPECT_EQ((int)net.thread_flags, s.expect);
  }
  net.thread_flags = N::NETIN;
  EXPECT_TRUE(net.HasThreadFlag((N::ThreadFlags)(N::NETIN | N::DWT))) << "any of the bits";
  EXPECT_FALSE(net.HasThreadFlag((N::ThreadFlags)(N::ACT | N::DWT)));
}

// the plain lists and second bases are found in the type registry by their names
TEST(LeabraNetParams, PlainClassesAreRegisteredTypes) {
  struct Row {
    const char* name;
    const char* desc;
    const char* opt;
  };
  const Row rows[] = {
      {"LeabraInhib", "holds threshold-computation values, used as a parent class for layers, etc", "CAT_Leabra"},
      {"Layer_PtrList", "simple layer list used in lookaside lists", "CAT_Network"},
      {"UnitPtrList", "list of unit pointers, for sending connections", "CAT_Network"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TypeDef* td = TypeDef::FindGlobalTypeName(r.name);
    // The entry is dereferenced next, so a missing name ends the test here instead of crashing it.
    ASSERT_NE(td, nullptr);
    EXPECT_EQ(td->desc, r.desc);
    EXPECT_TRUE(td->HasOption(r.opt));
  }
}

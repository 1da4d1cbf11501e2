// Scalar-value layers: one number per layer or unit group, clamped as a population code over
// units 1..n-1 and decoded back into unit 0 after every cycle, with its biases, error
// statistics, configuration repairs and self projection.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "MarkerConSpec.h"
#include "RecvCons.h"
#include "ScalarValSelfPrjnSpec.h"
#include "prjn_fingerprint.h"
#include "scalar_val_fixture.h"
#include "taMsgSink.h"

TEST(ScalarValSpec, PreferredValuesAndPatternsOverTheUnitRange) {
  ScalarValSpec s;
  s.rep = ScalarValSpec::GAUSSIAN;
  s.InitVal(0.5f, 12, -0.5f, 2.0f);
  EXPECT_FLOAT_EQ(s.incr, 0.2f);
  EXPECT_FLOAT_EQ(s.GetUnitVal(1), -0.5f);
  EXPECT_FLOAT_EQ(s.GetUnitVal(11), 1.5f);
  EXPECT_NEAR(s.GetUnitAct(6), 1.0f, 1e-3);                           // prefers 0.5
  EXPECT_NEAR(s.GetUnitAct(7), std::exp(-(0.2f / 0.3f) * (0.2f / 0.3f)), 2e-3);
  s.norm_width = true;
  s.InitRange(-0.5f, 2.0f);
  EXPECT_FLOAT_EQ(s.un_width_eff, 0.6f);

  s.rep = ScalarValSpec::LOCALIST;
  s.norm_width = false;
  s.InitVal(0.25f, 4, 0.0f, 1.0f);   // preferred values 0, 0.5, 1
  EXPECT_FLOAT_EQ(s.GetUnitAct(1), 0.5f);
  EXPECT_FLOAT_EQ(s.GetUnitAct(2), 0.5f);
  EXPECT_FLOAT_EQ(s.GetUnitAct(3), 0.0f);
  s.rep = ScalarValSpec::AVG_ACT;
  EXPECT_EQ(s.GetUnitAct(1), 0.0f);
}

TEST(ScalarValLayer, RangesAreCurrentFromConstructionAndFollowEdits) {
  ScalarValLayerSpec sp;
  // refreshed at construction: no edit needed before the first clamp
  EXPECT_FLOAT_EQ(sp.unit_range.range, 2.0f);
  EXPECT_FLOAT_EQ(sp.avg_act_range.range, 0.8f);
  EXPECT_FLOAT_EQ(sp.val_range.min, -0.5f);   // LOCALIST: the unit range
  EXPECT_EQ(sp.kwta.k, 1);
  sp.scalar.rep = ScalarValSpec::GAUSSIAN;
  sp.UpdateAfterEdit();
  EXPECT_FLOAT_EQ(sp.val_range.min, -0.35f);
  EXPECT_FLOAT_EQ(sp.val_range.max, 1.35f);
  EXPECT_FLOAT_EQ(sp.val_range.range, 1.7f);
  EXPECT_EQ(sp.kwta.k, 1);   // an edit leaves inhibition alone, Defaults sets it
  sp.Defaults_init();
  EXPECT_EQ(sp.kwta.k, 3);
  sp.scalar.rep = ScalarValSpec::AVG_ACT;
  sp.UpdateAfterEdit();
  EXPECT_EQ(sp.scalar.min_sum_act, 0.0f);
  EXPECT_FLOAT_EQ(sp.val_range.max, 1.5f);
}

// The value units get their own flat entries (the null unit's index 0 would make every
// connection to them name the null unit); the unit passes skip them instead.
TEST(ScalarValLayer, ValueUnitsHaveTheirOwnFlatEntryAndNeverCompute) {
  ScalarValNet f(12, ScalarValSpec::GAUSSIAN, false);
  LeabraPrjn* self = f.AddSelfPrjn();
  f.BuildAll();
  for (int i = 0; i < f.val->units.leaves; ++i) {
    Unit* u = f.V(i);
    ASSERT_GT(u->flat_idx, 0);
    EXPECT_EQ(f.net->units_flat.FastEl(u->flat_idx), u);
    EXPECT_EQ(u->HasUnitFlag(Unit::LAYER_SET), i == 0);
  }
  // unit 1 hears unit 0 through the self projection: the partner is unit 0, not the null unit
  RecvCons* cg = f.V(1)->recv.FindPrjn(self);
  ASSERT_TRUE(cg);
  ASSERT_GT(cg->size, 0);
  EXPECT_EQ(cg->Un(0, f.net), f.V(0));

  // unit 0 never computes: with input driving the hidden layer its act stays 0, its act_eq
  // holds the decoded value
  f.SetInput(f.in, {1, 0, 0, 0});
  f.net->Trial_Init();
  f.Settle(15);
  EXPECT_EQ(f.V(0)->act, 0.0f);
  EXPECT_EQ(f.V(0)->net, 0.0f);
  EXPECT_FLOAT_EQ(f.V(0)->act_eq, f.Decode());
  float sum = 0.0f;
  for (int i = 1; i < 12; ++i) sum += f.V(i)->act;
  EXPECT_GT(sum, 0.0f);

  // a plain spec on the same layer takes the unit back into the passes
  f.val->SetLayerSpec(f.NewSpec<LeabraLayerSpec>());
  f.net->Build();
  EXPECT_FALSE(f.V(0)->HasUnitFlag(Unit::LAYER_SET));
}

struct ClampCase {
  ScalarValSpec::RepType rep;
  int n;
  float value;     // written into unit 0
  float clamped;   // the value the pattern codes (clipped into val_range)
};

TEST(ScalarValLayer, ClampsTheValueAsItsPatternAndDecodesIt) {
  const ClampCase cases[] = {
      {ScalarValSpec::GAUSSIAN, 12, 0.5f, 0.5f},  {ScalarValSpec::GAUSSIAN, 12, 0.0f, 0.0f},
      {ScalarValSpec::GAUSSIAN, 12, 1.0f, 1.0f},  {ScalarValSpec::GAUSSIAN, 12, 2.0f, 1.35f},
      {ScalarValSpec::GAUSSIAN, 12, -1.0f, -0.35f}, {ScalarValSpec::LOCALIST, 4, 0.25f, 0.25f},
      {ScalarValSpec::LOCALIST, 4, 0.8f, 0.8f},   {ScalarValSpec::LOCALIST, 4, 1.7f, 1.0f},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "rep " << c.rep << " value " << c.value);
    ScalarValNet f(c.n, c.rep, true);
    f.BuildAll();
    f.SetValue(c.value);
    f.net->Trial_Init();
    f.net->Settle_Init();
    EXPECT_TRUE(f.val->hard_clamped);
    // the pattern of the (clipped) value, values below the sending threshold cut to 0
    ScalarValSpec s = f.sp->scalar;
    s.InitVal(c.clamped, c.n, f.sp->unit_range.min, f.sp->unit_range.range);
    for (int i = 1; i < c.n; ++i) {
      float a = s.GetUnitAct(i);
      if (a < 0.1f) a = 0.0f;
      EXPECT_FLOAT_EQ(f.V(i)->ext, a) << "unit " << i;
      EXPECT_TRUE(f.V(i)->HasExtFlag(Unit::EXT));
    }
    // the value unit shows the clamped value and sends nothing
    EXPECT_EQ(f.V(0)->act_eq, c.value);
    EXPECT_EQ(f.V(0)->act, 0.0f);
    // after a cycle unit 0 holds the value decoded from the clamped activations
    f.net->cycle = 0;
    f.net->Cycle_Run();
    EXPECT_FLOAT_EQ(f.V(0)->act_eq, f.Decode());
    if (c.rep == ScalarValSpec::LOCALIST) EXPECT_NEAR(f.V(0)->act_eq, c.clamped, 1e-5);
    else EXPECT_NEAR(f.V(0)->act_eq, c.clamped, 0.05);
  }
}

TEST(ScalarValLayer, DecodingEdgeCases) {
  ScalarValNet f(4, ScalarValSpec::LOCALIST, false);
  f.BuildAll();
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(f.val->GetUnitSpec());
  // all silent: the sum is floored at min_sum_act and the value is 0
  for (int i = 1; i < 4; ++i) f.V(i)->act_eq = 0.0f;
  EXPECT_EQ(f.sp->ReadValue_ugp(f.val, Layer::ACC_LAY, 0, f.net), 0.0f);
  // send_thr: just below the threshold counts nothing, exactly at it counts
  f.sp->scalar.send_thr = true;
  f.V(3)->act_eq = us->opt_thresh.send - 1e-4f;
  EXPECT_EQ(f.sp->ReadValue_ugp(f.val, Layer::ACC_LAY, 0, f.net), 0.0f);
  f.V(3)->act_eq = us->opt_thresh.send;
  const float a = us->opt_thresh.send / us->clamp_range.max;
  EXPECT_FLOAT_EQ(f.sp->ReadValue_ugp(f.val, Layer::ACC_LAY, 0, f.net), a * 1.0f / 0.2f);
  EXPECT_FLOAT_EQ(f.V(0)->act_eq, a * 1.0f / 0.2f);
  EXPECT_EQ(f.V(0)->act, 0.0f);
  f.sp->scalar.send_thr = false;

  // AVG_ACT: all silent maps below the value range by avg_act_range.min * scale * range
  f.sp->scalar.rep = ScalarValSpec::AVG_ACT;
  f.sp->UpdateAfterEdit();
  for (int i = 1; i < 4; ++i) f.V(i)->act_eq = 0.0f;
  const float below = 0.1f * (1.0f / 0.8f) * f.sp->val_range.range;
  EXPECT_FLOAT_EQ(f.sp->ReadValue_ugp(f.val, Layer::ACC_LAY, 0, f.net), f.sp->val_range.min - below);
  // groups of fewer than 3 units are left alone
  ScalarValNet g(2, ScalarValSpec::LOCALIST, false);
  g.BuildAll();
  g.V(0)->act_eq = 0.7f;
  EXPECT_EQ(g.sp->ReadValue_ugp(g.val, Layer::ACC_LAY, 0, g.net), 0.0f);
  EXPECT_EQ(g.V(0)->act_eq, 0.7f);
  EXPECT_EQ(g.sp->ClampAvgAct(2), 0.0f);
}

TEST(ScalarValLayer, ClampThresholdSoftClampAndComputedValues) {
  ScalarValNet f(4, ScalarValSpec::LOCALIST, true);
  f.BuildAll();
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(f.val->GetUnitSpec());
  us->opt_thresh.send = 0.5f;
  // 0.25 gives 0.5 to units 1 and 2: equal to the threshold stays; 0.3 gives 0.4 to unit 1: cut
  f.V(0)->ext = 0.25f;
  f.sp->ClampValue_ugp(f.val, Layer::ACC_LAY, 0, f.net);
  EXPECT_FLOAT_EQ(f.V(1)->ext, 0.5f);
  EXPECT_FLOAT_EQ(f.V(2)->ext, 0.5f);
  f.V(0)->ext = 0.3f;
  f.sp->ClampValue_ugp(f.val, Layer::ACC_LAY, 0, f.net);
  EXPECT_EQ(f.V(1)->ext, 0.0f);
  EXPECT_FLOAT_EQ(f.V(2)->ext, 0.6f);
  us->opt_thresh.send = 0.1f;

  // soft clamping: the pattern waits in ext, the layer is not hard clamped, unit 0 loses EXT
  f.sp->clamp.hard = false;
  f.SetValue(0.5f);
  f.net->Trial_Init();
  f.net->Settle_Init();
  EXPECT_FALSE(f.val->hard_clamped);
  EXPECT_FALSE(f.V(0)->HasExtFlag(Unit::EXT));
  EXPECT_FLOAT_EQ(f.V(2)->ext, 1.0f);

  // values made inside the network: ext into act_p (or act), flags cleared, clipped except unit 0
  for (int i = 0; i < 4; ++i) {
    f.V(i)->ext = 1.5f;
    f.V(i)->act_m = 0.25f;
  }
  f.sp->Compute_ExtToPlus_ugp(f.val, Layer::ACC_LAY, 0, f.net);
  EXPECT_EQ(f.V(0)->act_p, 1.5f);
  EXPECT_FLOAT_EQ(f.V(1)->act_p, us->clamp_range.max);
  EXPECT_FLOAT_EQ(f.V(1)->act_dif, us->clamp_range.max - 0.25f);
  EXPECT_EQ(f.V(1)->ext, 0.0f);
  EXPECT_EQ(f.V(1)->ext_flag, Unit::NO_EXTERNAL);
  for (int i = 0; i < 4; ++i) f.V(i)->ext = 0.7f;
  f.V(0)->act = 0.0f;
  f.sp->Compute_ExtToAct_ugp(f.val, Layer::ACC_LAY, 0, f.net);
  EXPECT_EQ(f.V(0)->act_eq, 0.7f);
  EXPECT_EQ(f.V(0)->act, 0.0f);
  EXPECT_EQ(f.V(2)->act, 0.7f);
  // the mean of a mid-range pattern: 0.5 over 0, 0.5, 1 is one unit at 1
  EXPECT_FLOAT_EQ(f.sp->ClampAvgAct(4), 1.0f / 3.0f);
}

TEST(ScalarValLayer, TargetIsClampedInThePlusPhaseAndScoredAgainstTheMinusValue) {
  ScalarValNet f(12, ScalarValSpec::GAUSSIAN, false);
  f.BuildAll();
  LeabraUnitSpec::FromSpec(f.val->GetUnitSpec())->sse_tol = 0.01f;
  f.SetInput(f.in, {1, 0, 0, 0});
  f.SetValue(0.8f, Unit::TARG);
  f.net->Trial_Init();
  f.Settle(20);
  EXPECT_FALSE(f.val->hard_clamped);
  f.net->Settle_Final();
  const float minus = f.V(0)->act_m;
  EXPECT_FLOAT_EQ(minus, f.V(0)->act_eq);
  f.net->phase_no = 1;
  f.net->Trial_UpdatePhase();
  f.Settle(5);
  EXPECT_TRUE(f.val->hard_clamped);
  EXPECT_NEAR(f.V(0)->act_eq, 0.8f, 0.05);   // decoded from the clamped target pattern
  EXPECT_EQ(f.V(0)->act, 0.0f);

  int n = -1;
  EXPECT_FLOAT_EQ(f.sp->Compute_SSE(f.val, f.net, n), (0.8f - minus) * (0.8f - minus));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(ScriptSSE(f.sp, f.val, f.net), taString(f.sp->Compute_SSE(f.val, f.net, n)) + " 1") << "the same from a script";
  const float ne = f.sp->Compute_NormErr(f.val, f.net);
  EXPECT_FLOAT_EQ(ne, std::min(1.0f, std::fabs(0.8f - minus) / 2.0f));
  // unit_avg with a count divides the layer's sse; the raw sum is returned
  const float raw = f.sp->Compute_SSE(f.val, f.net, n, true, true);
  EXPECT_FLOAT_EQ(f.val->sse, std::sqrt(raw));
  // a target outside val_range is neither scored nor counted
  f.V(0)->targ = 1.4f;
  EXPECT_EQ(f.sp->Compute_SSE(f.val, f.net, n, true), 0.0f);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(f.val->sse, 0.0f);
  // excluded layers: 0 and no count, the layer's sse still set
  f.V(0)->targ = 0.8f;
  f.val->SetLayerFlag(Layer::NO_ADD_SSE);
  EXPECT_EQ(f.sp->Compute_SSE(f.val, f.net, n), 0.0f);
  EXPECT_EQ(n, 0);
  EXPECT_GT(f.val->sse, 0.0f);
  EXPECT_EQ(f.sp->Compute_NormErr(f.val, f.net), -1.0f);
}

TEST(ScalarValLayer, UnitAndWeightBiases) {
  ScalarValNet f(12, ScalarValSpec::GAUSSIAN, false);
  f.sp->bias_val.un = ScalarValBias::GC;
  f.sp->bias_val.un_shp = ScalarValBias::POS_SLP;
  f.BuildAll();
  for (int i = 1; i < 12; ++i) EXPECT_NEAR(f.V(i)->vcb.g_h, 1.0f + 0.1f * (i - 1), 1e-5) << i;
  f.sp->bias_val.un_shp = ScalarValBias::NEG_SLP;
  f.V(4)->Lesion();
  f.sp->Compute_BiasVal(f.val, f.net);
  // lesioned units do not advance the slope
  EXPECT_NEAR(f.V(5)->vcb.g_a, 0.3f, 1e-5);
  EXPECT_NEAR(f.V(11)->vcb.g_a, 0.9f, 1e-5);
  f.V(4)->UnLesion();

  // weight bias: the value's pattern times 0.03 on every input weight, not on markers
  ScalarValNet w(12, ScalarValSpec::GAUSSIAN, false);
  LeabraPrjn* marked = w.AddLPrjn(w.val, w.in);
  w.UseConSpec<MarkerConSpec>(marked);
  w.BuildAll();
  std::vector<float> before;
  for (int i = 0; i < 12; ++i) before.push_back(w.V(i)->recv.FastEl(0)->Cn(0, BaseCons::WT, w.net));
  w.sp->bias_val.wt = ScalarValBias::WT;
  w.sp->bias_val.val = 0.5f;
  w.sp->Compute_BiasVal(w.val, w.net);
  ScalarValSpec s = w.sp->scalar;
  s.InitVal(0.5f, 12, -0.5f, 2.0f);
  EXPECT_EQ(w.V(0)->recv.FastEl(0)->Cn(0, BaseCons::WT, w.net), before[0]);   // value unit untouched
  for (int i = 1; i < 12; ++i) {
    const float exp = std::min(1.0f, before[i] + s.GetUnitAct(i) * 0.03f);
    EXPECT_FLOAT_EQ(w.V(i)->recv.FastEl(0)->Cn(0, BaseCons::WT, w.net), exp) << i;
  }
  RecvCons* mg = w.V(6)->recv.FindPrjn(marked);
  ASSERT_TRUE(mg);
  EXPECT_EQ(mg->Cn(0, BaseCons::WT, w.net), 0.0f);
}

TEST(ScalarValLayer, LabelsNameUnitsByTheirValues) {
  ScalarValNet f(4, ScalarValSpec::LOCALIST, false);
  f.BuildAll();   // init_nms: labelled at weight initialisation
  EXPECT_EQ(f.V(0)->name, taString("val"));
  EXPECT_EQ(f.V(1)->name, taString("0"));
  EXPECT_EQ(f.V(2)->name, taString("0.5"));
  EXPECT_EQ(f.V(3)->name, taString("1"));
}

TEST(ScalarValLayer, ConfigCheckRepairsAndReports) {
  ScalarValNet f(4, ScalarValSpec::LOCALIST, false);
  LeabraPrjn* self = f.AddSelfPrjn();
  LeabraConSpec* cs = LeabraConSpec::FromSpec(self->con_spec.SPtr());
  f.BuildAll();
  // every fault made after the build, which runs the check itself
  f.val->un_geom.n = 2;
  f.sp->bias_val.un = ScalarValBias::GC;
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(f.val->GetUnitSpec());
  us->hyst.init = true;
  cs->wt_scale.rel = 1.0f;
  cs->lrate = 0.01f;
  taMsgCapture cap;
  EXPECT_FALSE(f.sp->CheckConfig_Layer(f.val, false));
  EXPECT_TRUE(cap.Contains("coarse-coded scalar representation requires at least 3 units")) << cap.Last();
  EXPECT_EQ(f.val->un_geom.n, 4);
  EXPECT_TRUE(cap.Contains("hyst.init = false")) << cap.Last();
  EXPECT_FALSE(us->hyst.init);
  EXPECT_TRUE(cap.Contains("scalar val self connections should have wt_scale < .5"));
  EXPECT_FLOAT_EQ(cs->wt_scale.rel, 0.1f);
  EXPECT_TRUE(cap.Contains("SelfCons"));
  EXPECT_EQ(cs->lrate, 0.0f);
  cap.Clear();
  f.net->Build();
  f.net->Connect();
  EXPECT_TRUE(f.sp->CheckConfig_Layer(f.val, false)) << cap.Last();

  LeabraLayer* empty = f.AddLayer("Empty", 0);
  empty->SetLayerSpec(f.sp);
  EXPECT_FALSE(f.sp->CheckConfig_Layer(empty, true));
}

TEST(ScalarValSelfPrjn, NeighboursWithinEachGroupAndGaussianWeights) {
  ScalarValNet f(12, ScalarValSpec::GAUSSIAN, false);
  LeabraPrjn* self = f.AddSelfPrjn();
  auto* ps = static_cast<ScalarValSelfPrjnSpec*>(self->GetPrjnSpec());
  f.BuildAll();
  auto senders = [&](int r) {
    std::vector<int> v;
    RecvCons* cg = f.V(r)->recv.FindPrjn(self);
    for (int k = 0; cg && k < cg->size; ++k) v.push_back(cg->Un(k, f.net)->idx);
    return v;
  };
  EXPECT_EQ(senders(0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(senders(5), (std::vector<int>{2, 3, 4, 6, 7, 8}));
  EXPECT_EQ(senders(11), (std::vector<int>{8, 9, 10}));
  RecvCons* cg = f.V(5)->recv.FindPrjn(self);
  const float want[] = {0.1353f, 0.4724f, 1.0f, 1.0f, 0.4724f, 0.1353f};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(cg->Cn(k, BaseCons::WT, f.net), want[k], 1e-4) << k;

  ps->self_con = true;
  ps->width = 0;
  f.net->Connect();
  f.net->Init_Weights();
  EXPECT_EQ(senders(5), (std::vector<int>{5}));
  EXPECT_NEAR(f.V(5)->recv.FindPrjn(self)->Cn(0, BaseCons::WT, f.net), 1.2840f, 1e-4);
  ps->self_con = false;
  f.net->Connect();
  EXPECT_TRUE(senders(5).empty());

  // unit groups: connections never cross a group boundary
  f.val->unit_groups = true;
  f.val->un_geom.x = 4;
  f.val->un_geom.n = 4;
  f.val->gp_geom.x = 3;
  f.val->UpdateAfterEdit();
  ps->width = 3;
  f.BuildAll();
  for (int g = 0; g < 3; ++g) {
    for (int i = 0; i < 4; ++i) {
      RecvCons* rg = f.val->UnitAccess(Layer::ACC_GP, i, g)->recv.FindPrjn(self);
      ASSERT_TRUE(rg);
      EXPECT_EQ(rg->size, 3);
      for (int k = 0; k < rg->size; ++k) EXPECT_EQ(rg->Un(k, f.net)->UnitGpIdx(), g);
    }
  }

  // a projection from another layer is refused
  LeabraPrjn* other = f.AddLPrjn(f.val, f.in);
  f.UsePrjnSpec<ScalarValSelfPrjnSpec>(other);
  taMsgCapture cap;
  f.net->Connect();
  EXPECT_TRUE(cap.Contains("must be used as a self-projection!"));
  EXPECT_EQ(f.V(0)->recv.FindPrjn(other)->size, 0);
}

TEST(ScalarValLayer, TrainedValuesBitIdenticalForOneAndFourThreads) {
  auto run = [](int threads, std::vector<float>& wts, std::vector<float>& vals) {
    ScalarValNet f(12, ScalarValSpec::GAUSSIAN, false, threads);
    f.val->unit_groups = true;   // two groups, each its own value
    f.val->un_geom.n = 12;
    f.val->gp_geom.x = 2;
    f.val->UpdateAfterEdit();
    f.AddSelfPrjn();
    f.BuildAll(5);
    f.net->train_mode = Network::TRAIN;
    for (int t = 0; t < 12; ++t) {
      std::vector<float> x(4, 0.0f);
      x[t % 4] = 1.0f;
      f.in->Init_InputData(f.net);
      f.SetInput(f.in, x);
      f.val->Init_InputData(f.net);
      f.val->ext_flag = Unit::TARG;
      for (int g = 0; g < 2; ++g) {
        Unit* u0 = f.val->UnitAccess(Layer::ACC_GP, 0, g);
        u0->targ = 0.25f * (float)(t % 4) + 0.1f * g;
        u0->ext_flag = Unit::TARG;
      }
      VariantNet::RunPhases(f.net, 20);
      f.net->Compute_Weights();
      for (int g = 0; g < 2; ++g) vals.push_back(static_cast<LeabraUnit*>(f.val->UnitAccess(Layer::ACC_GP, 0, g))->act_m);
    }
    wts = f.Values();
  };
  std::vector<float> w1, v1, w4, v4;
  run(1, w1, v1);
  run(4, w4, v4);
  ASSERT_EQ(w1.size(), w4.size());
  ASSERT_EQ(v1.size(), v4.size());
  EXPECT_EQ(std::memcmp(w1.data(), w4.data(), w1.size() * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(v1.data(), v4.data(), v1.size() * sizeof(float)), 0);
}

// Through whole trials of minus and plus phases, a value layer trained from a hidden layer
// comes to read out each pattern's value in the minus phase.
TEST(ScalarValLayer, LearnsToReadOutAValuePerPattern) {
  ScalarValNet f(12, ScalarValSpec::GAUSSIAN, false);
  f.BuildAll(3);
  const float targets[4] = {0.0f, 0.33f, 0.67f, 1.0f};
  const auto [first, last] = f.TrainPatterns([&](int k) { f.SetValue(targets[k], Unit::TARG); },
                                             [&](int k) { return std::fabs(f.V(0)->act_m - targets[k]); }, 60, 0.05f);
  EXPECT_GT(first, 0.15f);
  EXPECT_LT(last, 0.08f) << "first " << first;
}

// A repair counts as a failed check: the network's weight initialisation that ran the check
// reports it and changes nothing, and the next one, with the repaired spec, initialises.
TEST(ScalarValLayer, WeightsInitialiseOnTheCallAfterTheCheckRepairedTheSelfProjection) {
  ScalarValNet f(12, ScalarValSpec::GAUSSIAN, false);
  LeabraPrjn* self = f.AddLPrjn(f.val, f.val);
  f.UsePrjnSpec<ScalarValSelfPrjnSpec>(self);   // on the network's default connection spec
  LeabraConSpec* cs = LeabraConSpec::FromSpec(self->con_spec.SPtr());
  cs->wt_scale.rel = 1.0f;
  f.net->Build();
  f.net->Connect();
  RecvCons* cg = f.V(5)->recv.FindPrjn(self);
  ASSERT_TRUE(cg && cg->size == 6);
  for (int k = 0; k < 6; ++k) cg->Cn(k, BaseCons::WT, f.net) = 0.25f;
  {
    taMsgCapture cap;
    f.net->Init_Weights();
    EXPECT_TRUE(cap.Contains("scalar val self connections should have wt_scale < .5")) << cap.Last();
    EXPECT_FLOAT_EQ(cs->wt_scale.rel, 0.1f);
    EXPECT_EQ(cg->Cn(2, BaseCons::WT, f.net), 0.25f);
  }
  taMsgCapture cap;
  f.net->Init_Weights();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  EXPECT_NEAR(cg->Cn(2, BaseCons::WT, f.net), 1.0f, 1e-4);
}

// The self projection's connections, their order, every group's room and the weights, pinned
// by fingerprint from the pair-by-pair build, for a neighbourhood inside the layer and one
// wider than it.
TEST(ScalarValSelfPrjn, BuildsTheConnectionsOfThePairByPairBuild) {
  for (auto c : std::vector<std::pair<int, unsigned long long>>{{2, 0x4863700135a9334bull}, {20, 0x8ed6f070cdb4fd93ull}}) {
    SCOPED_TRACE(c.first);
    ScalarValNet f(9, ScalarValSpec::GAUSSIAN, false);
    LeabraPrjn* self = f.AddSelfPrjn();
    static_cast<ScalarValSelfPrjnSpec*>(self->GetPrjnSpec())->width = c.first;
    f.BuildAll();
    const uint64_t got = prjn_fingerprint::Of(f.net);
    EXPECT_EQ(got, c.second) << std::hex << got;
  }
}

// Two-dimensional value layers: (x, y) pairs held in the layer's twod_vals, clamped as a
// bump over the unit grid, decoded back every cycle (weighted average or peaks), phase values,
// errors against the nearest decoded value, biases, and the decoding copy of another layer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "DecodeTwoDValLayerSpec.h"
#include "ScalarValLayerSpec.h"
#include "scalar_val_fixture.h"
#include "OneToOnePrjnSpec.h"
#include "TwoDValLayerSpec.h"
#include "float_Matrix.h"
#include "taMsgSink.h"
#include "variants_fixture.h"

namespace {

using TD = TwoDValLeabraLayer;

// input -> hidden -> a two-d value layer of x by y units (and back)
struct TwoDNet : VariantNet {
  TD* val = nullptr;
  TwoDValLayerSpec* sp = nullptr;

  TwoDNet(int x, int y, TwoDValSpec::RepType rep, bool target = false, int n_threads = 1)
      : VariantNet(n_threads, 4, 6, 4) {
    val = static_cast<TD*>(net->layers.New(1, TD::StatTypeDef()));
    val->SetName("TwoD");
    val->un_geom.x = x;
    val->un_geom.y = y;
    val->layer_type = target ? Layer::TARGET : Layer::INPUT;
    sp = NewSpec<TwoDValLayerSpec>();
    sp->twod.rep = rep;
    if (rep == TwoDValSpec::LOCALIST) {
      sp->x_range.Set(0.0f, 1.0f);
      sp->y_range.Set(0.0f, 1.0f);
    }
    sp->UpdateAfterEdit();
    val->SetLayerSpec(sp);
    val->UpdateAfterEdit();
    if (target) {
      AddLPrjn(val, hid);
      AddLPrjn(hid, val);
    } else {
      AddLPrjn(hid, val);
    }
  }
  LeabraUnit* V(int i) const { return U(val, i); }
  // gx unit groups in a row, built
  void BuildGroups(int gx) {
    val->unit_groups = true;
    val->gp_geom.x = gx;
    val->UpdateAfterEdit();
    BuildAll();
  }
  float Get(TD::TwoDXY xy, TD::TwoDValTypes k, int slot = 0, int gx = 0, int gy = 0) const {
    return val->GetTwoDVal(xy, k, slot, gx, gy);
  }
  // one (x, y) pair per slot as 2-d input data
  void Apply(const std::vector<std::pair<float, float>>& pairs, Unit::ExtType flag = Unit::EXT) {
    float_Matrix m;
    m.SetGeom(2, 2, (int)pairs.size());
    for (int k = 0; k < (int)pairs.size(); ++k) {
      m.Set(pairs[k].first, 0, k);
      m.Set(pairs[k].second, 1, k);
    }
    val->Init_InputData(net);
    val->ApplyInputData(&m, flag);
  }
  void Settle(int n_cycles) {
    net->Settle_Init();
    for (int c = 0; c < n_cycles; ++c) {
      net->cycle = c;
      net->Cycle_Run();
    }
  }
};

}  // namespace

TEST(TwoDValLayer, GridValuesRangesAndLocalistPattern) {
  TwoDValLayerSpec sp;
  EXPECT_FLOAT_EQ(sp.x_val_range.min, -0.35f);
  EXPECT_FLOAT_EQ(sp.y_val_range.max, 1.35f);
  EXPECT_FLOAT_EQ(sp.x_val_range.range, 1.7f);   // current from construction
  EXPECT_EQ(sp.kwta.k, 9);
  sp.twod.InitVal(0.5f, 0.5f, 11, 11, -0.5f, 2.0f, -0.5f, 2.0f);
  EXPECT_FLOAT_EQ(sp.twod.x_incr, 0.2f);
  EXPECT_FLOAT_EQ(sp.twod.y_incr, 0.2f);
  float x, y;
  sp.twod.GetUnitVal(23, x, y);   // column 1, row 2
  EXPECT_FLOAT_EQ(x, -0.3f);
  EXPECT_FLOAT_EQ(y, -0.1f);

  // 3 x 3 over 0..1: (0.25, 0.5) -- unit i at column i % 3, row i / 3
  sp.twod.rep = TwoDValSpec::LOCALIST;
  sp.twod.InitVal(0.25f, 0.5f, 3, 3, 0.0f, 1.0f, 0.0f, 1.0f);
  const float want[9] = {0.25f, 0.25f, -0.25f, 0.75f, 0.75f, 0.25f, 0.25f, 0.25f, -0.25f};
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(sp.twod.GetUnitAct(i), want[i]) << i;
}

TEST(TwoDValLayer, ClampsInputPairsAndDecodesThem) {
  // localist: the negative entries are clamped as 0
  {
    TwoDNet f(3, 3, TwoDValSpec::LOCALIST);
    f.BuildAll();
    f.Apply({{0.25f, 0.5f}});
    EXPECT_EQ(f.Get(TD::TWOD_X, TD::TWOD_EXT), 0.25f);
    f.net->Trial_Init();
    f.net->Settle_Init();
    EXPECT_TRUE(f.val->hard_clamped);
    const float want[9] = {0.25f, 0.25f, 0.0f, 0.75f, 0.75f, 0.25f, 0.25f, 0.25f, 0.0f};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(f.V(i)->ext, want[i]) << i;
    EXPECT_EQ(f.V(2)->act, 0.0f);
  }
  // Gaussian 11 x 11: the weighted average comes back near the pair, clipped into range
  const struct { float x, y, ex, ey; } cases[] = {
      {0.5f, 0.5f, 0.5f, 0.5f}, {0.2f, 0.9f, 0.2f, 0.9f}, {1.0f, 0.0f, 1.0f, 0.0f}, {3.0f, -2.0f, 1.35f, -0.35f}};
  // near the ends of the grid the cut-off bump pulls the average inward a little
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    TwoDNet f(11, 11, TwoDValSpec::GAUSSIAN);
    f.BuildAll();
    f.Apply({{c.x, c.y}});
    f.net->Trial_Init();
    f.Settle(2);
    const double tol = std::fabs(c.ex) > 1.2f ? 0.05 : 0.03;
    EXPECT_NEAR(f.Get(TD::TWOD_X, TD::TWOD_ACT), c.ex, tol);
    EXPECT_NEAR(f.Get(TD::TWOD_Y, TD::TWOD_ACT), c.ey, tol);
  }
}

TEST(TwoDValLayer, InputOfTheWrongShapeIsRefused) {
  TwoDNet f(3, 3, TwoDValSpec::LOCALIST);
  f.BuildGroups(2);
  ASSERT_EQ(f.val->twod_vals.dims(), 5);
  EXPECT_EQ(f.val->twod_vals.dim(3), 2);
  taMsgCapture cap;
  f.Apply({{0.3f, 0.4f}});
  EXPECT_TRUE(cap.Contains("input data must be 4d for layers with unit_groups"));
  EXPECT_EQ(f.Get(TD::TWOD_X, TD::TWOD_EXT), 0.0f);
  // group data: [gp_y][gp_x][n_vals][xy]
  float_Matrix m;
  m.SetGeom(4, 2, 1, 2, 1);
  m.Set(0.7f, 0, 0, 1, 0);
  m.Set(0.2f, 1, 0, 1, 0);
  f.val->ApplyInputData(&m, Unit::TARG);
  EXPECT_EQ(f.Get(TD::TWOD_X, TD::TWOD_TARG, 0, 1, 0), 0.7f);
  EXPECT_EQ(f.Get(TD::TWOD_Y, TD::TWOD_TARG, 0, 1, 0), 0.2f);
  EXPECT_EQ(f.Get(TD::TWOD_X, TD::TWOD_EXT, 0, 1, 0), 0.0f);
}

// Peak read-out: neighbourhoods stay inside the unit grid, and the first peak is always read.
TEST(TwoDValLayer, PeaksAreReadWithinTheGridAndApart) {
  TwoDNet f(11, 11, TwoDValSpec::GAUSSIAN);
  f.sp->twod.n_vals = 2;
  f.BuildAll();
  auto bumps = [&](float ax, float ay, float bx, float by, float bs) {
    TwoDValSpec s = f.sp->twod;
    for (int i = 0; i < 121; ++i) {
      s.InitVal(ax, ay, 11, 11, -0.5f, 2.0f, -0.5f, 2.0f);
      float a = s.GetUnitAct(i);
      s.InitVal(bx, by, 11, 11, -0.5f, 2.0f, -0.5f, 2.0f);
      a += bs * s.GetUnitAct(i);
      f.V(i)->act_eq = 0.95f * a;
    }
    f.sp->ReadValue_ugp(f.val, Layer::ACC_LAY, 0, f.net);
  };
  // the stronger bump sits at a row end (x = 1.5): it is read there, and the weaker one second
  bumps(1.5f, 0.1f, 0.3f, 0.9f, 0.4f);
  EXPECT_NEAR(f.Get(TD::TWOD_X, TD::TWOD_ACT, 0), 1.5f, 1e-5);
  EXPECT_NEAR(f.Get(TD::TWOD_Y, TD::TWOD_ACT, 0), 0.1f, 1e-5);
  EXPECT_NEAR(f.Get(TD::TWOD_X, TD::TWOD_ACT, 1), 0.3f, 1e-5);
  EXPECT_NEAR(f.Get(TD::TWOD_Y, TD::TWOD_ACT, 1), 0.9f, 1e-5);
  // a distance no second peak can keep: the first is still read, the second slot is left alone
  f.sp->twod.mn_dst = 10.0f;
  bumps(0.5f, 0.7f, 1.1f, -0.1f, 0.4f);
  EXPECT_NEAR(f.Get(TD::TWOD_X, TD::TWOD_ACT, 0), 0.5f, 1e-5);
  EXPECT_NEAR(f.Get(TD::TWOD_Y, TD::TWOD_ACT, 0), 0.7f, 1e-5);
  EXPECT_NEAR(f.Get(TD::TWOD_X, TD::TWOD_ACT, 1), 0.3f, 1e-5);
}

TEST(TwoDValLayer, TargetsClampInThePlusPhaseAndScoreTheNearestValue) {
  TwoDNet f(11, 11, TwoDValSpec::GAUSSIAN, true);
  f.BuildAll();
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(f.val->GetUnitSpec());
  us->sse_tol = 0.05f;
  f.SetInput(f.in, {0, 1, 0, 0});
  f.Apply({{0.8f, 0.2f}}, Unit::TARG);
  f.net->Trial_Init();
  f.Settle(20);
  EXPECT_FALSE(f.val->hard_clamped);
  f.net->Settle_Final();
  const float mx = f.Get(TD::TWOD_X, TD::TWOD_ACT_M), my = f.Get(TD::TWOD_Y, TD::TWOD_ACT_M);
  EXPECT_EQ(mx, f.Get(TD::TWOD_X, TD::TWOD_ACT));
  f.net->phase_no = 1;
  f.net->Trial_UpdatePhase();
  f.Settle(5);
  EXPECT_EQ(f.Get(TD::TWOD_X, TD::TWOD_EXT), 0.8f);   // the target copied into the input slot
  EXPECT_TRUE(f.val->hard_clamped);
  EXPECT_NEAR(f.Get(TD::TWOD_X, TD::TWOD_ACT), 0.8f, 0.03);
  f.net->Settle_Final();
  EXPECT_EQ(f.Get(TD::TWOD_X, TD::TWOD_ACT_P), f.Get(TD::TWOD_X, TD::TWOD_ACT));
  EXPECT_FLOAT_EQ(f.Get(TD::TWOD_X, TD::TWOD_ACT_DIF), f.Get(TD::TWOD_X, TD::TWOD_ACT_P) - mx);

  int n = -1;
  float dx = 0.8f - mx, dy = 0.2f - my;
  if (std::fabs(dx) < 0.05f) dx = 0.0f;
  if (std::fabs(dy) < 0.05f) dy = 0.0f;
  EXPECT_FLOAT_EQ(f.sp->Compute_SSE(f.val, f.net, n), dx * dx + dy * dy);
  EXPECT_EQ(n, 1);
  EXPECT_FLOAT_EQ(f.Get(TD::TWOD_X, TD::TWOD_ERR), dx);
  EXPECT_FLOAT_EQ(f.Get(TD::TWOD_Y, TD::TWOD_SQERR), dy * dy);
  EXPECT_FLOAT_EQ(f.sp->Compute_NormErr(f.val, f.net), std::min(1.0f, (std::fabs(dx) + std::fabs(dy)) / 4.0f));
  // a target outside the value ranges is skipped
  f.val->SetTwoDVal(1.45f, TD::TWOD_X, TD::TWOD_TARG, 0);
  EXPECT_EQ(f.sp->Compute_SSE(f.val, f.net, n), 0.0f);
  EXPECT_EQ(n, 0);
  // within the tolerance on both axes: no error
  f.val->SetTwoDVals(mx + 0.01f, my - 0.01f, TD::TWOD_TARG, 0);
  EXPECT_EQ(f.sp->Compute_SSE(f.val, f.net, n), 0.0f);
  EXPECT_EQ(n, 1);

  // two targets, two values: each target scores against its nearer value
  f.sp->twod.n_vals = 2;
  f.val->UpdateTwoDValsGeom();
  f.val->SetTwoDVals(0.0f, 0.0f, TD::TWOD_ACT_M, 0);
  f.val->SetTwoDVals(1.0f, 1.0f, TD::TWOD_ACT_M, 1);
  f.val->SetTwoDVals(0.9f, 1.0f, TD::TWOD_TARG, 0);
  f.val->SetTwoDVals(0.0f, 0.2f, TD::TWOD_TARG, 1);
  EXPECT_FLOAT_EQ(f.sp->Compute_SSE(f.val, f.net, n), 0.01f + 0.04f);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(ScriptSSE(f.sp, f.val, f.net), taString(f.sp->Compute_SSE(f.val, f.net, n)) + " 2") << "the same from a script";
}

TEST(TwoDValLayer, PhaseValuesByPhaseOrder) {
  TwoDNet f(3, 3, TwoDValSpec::LOCALIST);
  f.BuildAll();
  struct Case {
    LeabraNetwork::PhaseOrder order;
    int phase_no;
    bool plus;
    TD::TwoDValTypes written;
    float dif;   // expected ACT_DIF with act 0.7, m 0.2, p 0.5 beforehand
  };
  const Case cases[] = {
      {LeabraNetwork::MINUS_PLUS, 0, false, TD::TWOD_ACT_M, 0.0f},
      {LeabraNetwork::MINUS_PLUS, 1, true, TD::TWOD_ACT_P, 0.5f},
      {LeabraNetwork::PLUS_MINUS, 1, false, TD::TWOD_ACT_M, -0.2f},
      {LeabraNetwork::PLUS_NOTHING, 1, false, TD::TWOD_ACT_M, -0.2f},
      {LeabraNetwork::MINUS_PLUS_MINUS, 2, false, TD::TWOD_ACT_M2, -0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << " phase " << c.phase_no);
    f.val->SetTwoDVals(0.7f, 0.7f, TD::TWOD_ACT, 0);
    f.val->SetTwoDVals(0.2f, 0.2f, TD::TWOD_ACT_M, 0);
    f.val->SetTwoDVals(0.5f, 0.5f, TD::TWOD_ACT_P, 0);
    f.val->SetTwoDVals(0.0f, 0.0f, TD::TWOD_ACT_M2, 0);
    f.val->SetTwoDVals(0.0f, 0.0f, TD::TWOD_ACT_DIF, 0);
    f.net->phase_order = c.order;
    f.net->phase_no = c.phase_no;
    f.net->phase = c.plus ? LeabraNetwork::PLUS_PHASE : LeabraNetwork::MINUS_PHASE;
    f.sp->PostSettle_ugp(f.val, Layer::ACC_LAY, 0, f.net);
    EXPECT_FLOAT_EQ(f.Get(TD::TWOD_Y, c.written), 0.7f);
    EXPECT_FLOAT_EQ(f.Get(TD::TWOD_X, TD::TWOD_ACT_DIF), c.dif);
  }
  // testing without a plus phase: minus and difference only
  f.net->no_plus_test = true;
  f.net->train_mode = Network::TEST;
  f.net->phase_order = LeabraNetwork::MINUS_PLUS;
  f.net->phase = LeabraNetwork::PLUS_PHASE;
  f.sp->PostSettle_ugp(f.val, Layer::ACC_LAY, 0, f.net);
  EXPECT_FLOAT_EQ(f.Get(TD::TWOD_X, TD::TWOD_ACT_M), 0.7f);
  EXPECT_EQ(f.Get(TD::TWOD_X, TD::TWOD_ACT_DIF), 0.0f);
}

TEST(TwoDValLayer, BiasesNeverGoNegativeAndLabelsNameLocations) {
  TwoDNet f(3, 3, TwoDValSpec::LOCALIST, true);
  f.sp->bias_val.un = TwoDValBias::GC;
  f.sp->bias_val.x_val = 0.25f;
  f.sp->bias_val.y_val = 0.5f;
  f.BuildAll();
  const float want[9] = {0.25f, 0.25f, 0.0f, 0.75f, 0.75f, 0.25f, 0.25f, 0.25f, 0.0f};
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(f.V(i)->vcb.g_h, want[i]) << i;
  // bias weights likewise (the unit spec's bias connection)
  f.sp->bias_val.un = TwoDValBias::BWT;
  f.sp->Compute_BiasVal(f.val, f.net);
  for (int i = 0; i < 9; ++i)
    if (f.V(i)->bias.size > 0) { EXPECT_GE(f.V(i)->bias.OwnCn(0, BaseCons::WT), 0.0f) << i; }
  ASSERT_GT(f.V(3)->bias.size, 0);
  EXPECT_FLOAT_EQ(f.V(3)->bias.OwnCn(0, BaseCons::WT), 0.75f);
  // weight bias: the positive part of the pattern, 0.03 at most
  const float w0 = f.V(2)->recv.FastEl(0)->Cn(0, BaseCons::WT, f.net);
  const float w3 = f.V(3)->recv.FastEl(0)->Cn(0, BaseCons::WT, f.net);
  f.sp->bias_val.un = TwoDValBias::NO_UN;
  f.sp->bias_val.wt = TwoDValBias::WT;
  f.sp->Compute_BiasVal(f.val, f.net);
  EXPECT_EQ(f.V(2)->recv.FastEl(0)->Cn(0, BaseCons::WT, f.net), w0);
  EXPECT_FLOAT_EQ(f.V(3)->recv.FastEl(0)->Cn(0, BaseCons::WT, f.net), std::min(1.0f, w3 + 0.75f * 0.03f));

  f.sp->LabelUnits(f.val, f.net);
  EXPECT_EQ(f.V(0)->name, taString("0,0"));
  EXPECT_EQ(f.V(5)->name, taString("1,0.5"));
}

TEST(TwoDValLayer, ConfigCheckAndReConfig) {
  TwoDNet f(3, 3, TwoDValSpec::LOCALIST, true);
  f.BuildAll();
  f.val->un_geom.n = 2;
  taMsgCapture cap;
  EXPECT_FALSE(f.sp->CheckConfig_Layer(f.val, false));
  EXPECT_TRUE(cap.Contains("coarse-coded twod representation requires at least 3 units"));
  EXPECT_EQ(f.val->un_geom.n, 9);
  EXPECT_EQ(f.sp->kwta.k, 1);

  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(f.val->GetUnitSpec());
  f.sp->ReConfig(f.net);
  EXPECT_EQ(f.sp->inhib.type, LeabraInhibSpec::KWTA_AVG_INHIB);
  EXPECT_FLOAT_EQ(f.sp->inhib.kwta_pt, 0.9f);
  EXPECT_EQ(us->act_fun, LeabraUnitSpec::NOISY_LINEAR);
  EXPECT_FLOAT_EQ(us->g_bar.h, 0.03f);
  EXPECT_EQ(f.sp->bias_val.un, TwoDValBias::GC);
  EXPECT_FLOAT_EQ(f.sp->x_range.max, 1.0f);
  LeabraConSpec* cs = LeabraConSpec::FromSpec(f.V(0)->recv.FastEl(0)->GetConSpec());
  EXPECT_FALSE(cs->lmix.err_sb);
  EXPECT_FLOAT_EQ((float)cs->rnd.mean, 0.1f);
  f.sp->ReConfig(f.net, 16);
  EXPECT_EQ(f.val->un_geom.n, 16);

  // the help names the self projection spec the check recognises
  cap.Clear();
  f.sp->HelpConfig();
  ASSERT_EQ(cap.questions.size(), 1u);
  EXPECT_TRUE(cap.questions[0].contains("ScalarValSelfPrjnSpec can be made"));
}

TEST(DecodeTwoDValLayer, CopiesTheFirstSenderAndDecodesTheCopy) {
  TwoDNet f(3, 3, TwoDValSpec::LOCALIST);
  TD* dec = static_cast<TD*>(f.net->layers.New(1, TD::StatTypeDef()));
  dec->SetName("Decode");
  dec->un_geom.x = 3;
  dec->un_geom.y = 3;
  auto* ds = f.NewSpec<DecodeTwoDValLayerSpec>();
  ds->twod.rep = TwoDValSpec::LOCALIST;
  ds->x_range.Set(0.0f, 1.0f);
  ds->y_range.Set(0.0f, 1.0f);
  ds->UpdateAfterEdit();
  dec->SetLayerSpec(ds);
  dec->UpdateAfterEdit();
  f.UsePrjnSpec<OneToOnePrjnSpec>(f.AddLPrjn(dec, f.val));
  f.AddLPrjn(dec, f.hid);   // a second projection: ignored
  f.BuildAll();
  EXPECT_FALSE(ds->Compute_dWt_FirstPlus_Test(dec, f.net));
  EXPECT_FALSE(ds->Compute_dWt_Nothing_Test(dec, f.net));
  for (int i = 0; i < 9; ++i) {
    f.V(i)->act_eq = f.V(i)->act = 0.0f;
    f.U(dec, i)->act_eq = 0.3f;
  }
  f.V(4)->act_eq = f.V(4)->act = 0.9f;   // (0.5, 0.5)
  f.V(5)->act_eq = 0.45f;                // (1, 0.5)
  f.U(dec, 8)->Lesion();                 // lesioned: neither copies nor counts
  f.U(dec, 8)->act_eq = 0.9f;
  ds->ReadValue_ugp(dec, Layer::ACC_LAY, 0, f.net);
  EXPECT_EQ(f.U(dec, 4)->act_eq, 0.9f);
  EXPECT_EQ(f.U(dec, 4)->act, 0.9f);
  EXPECT_EQ(f.U(dec, 3)->act_eq, 0.0f);
  EXPECT_EQ(f.U(dec, 8)->act_eq, 0.9f);
  const float a4 = 0.9f / 0.95f, a5 = 0.45f / 0.95f;
  EXPECT_FLOAT_EQ(dec->GetTwoDVal(TD::TWOD_X, TD::TWOD_ACT, 0), (a4 * 0.5f + a5 * 1.0f) / (a4 + a5));
  EXPECT_FLOAT_EQ(dec->GetTwoDVal(TD::TWOD_Y, TD::TWOD_ACT, 0), 0.5f);
}

TEST(TwoDValLayer, TrainedValuesBitIdenticalForOneAndFourThreads) {
  auto run = [](int threads, std::vector<float>& wts, std::vector<float>& vals) {
    TwoDNet f(7, 7, TwoDValSpec::GAUSSIAN, true, threads);
    f.BuildAll(3);
    f.net->train_mode = Network::TRAIN;
    for (int t = 0; t < 10; ++t) {
      std::vector<float> x(4, 0.0f);
      x[t % 4] = 1.0f;
      f.in->Init_InputData(f.net);
      f.SetInput(f.in, x);
      f.Apply({{0.3f * (t % 4), 1.0f - 0.25f * (t % 4)}}, Unit::TARG);
      VariantNet::RunPhases(f.net, 20);
      f.net->Compute_Weights();
      vals.push_back(f.Get(TD::TWOD_X, TD::TWOD_ACT_M));
      vals.push_back(f.Get(TD::TWOD_Y, TD::TWOD_ACT_M));
    }
    wts = f.Values();
  };
  std::vector<float> w1, v1, w4, v4;
  run(1, w1, v1);
  run(4, w4, v4);
  ASSERT_EQ(w1.size(), w4.size());
  EXPECT_EQ(std::memcmp(w1.data(), w4.data(), w1.size() * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(v1.data(), v4.data(), v1.size() * sizeof(float)), 0);
  EXPECT_NE(v1.front(), v1[v1.size() - 8]);   // the decoded values move with the trials
}

// A trained network with a scalar and a two-d value layer reopens as it was saved: layer and
// spec types and settings, weights, the value units' place outside the unit passes, the stored
// pairs, and the same decoded values on the next settle.
TEST(ValueLayers, SavedTrainedNetworkReopensAndDecodesTheSame) {
  auto make = [](TwoDNet& f) {
    LeabraLayer* sv = f.AddLayer("Scalar", 12);
    sv->layer_type = Layer::TARGET;
    f.AddLPrjn(sv, f.hid);
    auto* ss = f.NewSpec<ScalarValLayerSpec>();
    ss->scalar.rep = ScalarValSpec::GAUSSIAN;
    ss->Defaults_init();
    ss->UpdateAfterEdit();
    sv->SetLayerSpec(ss);
    f.sp->twod.mn_dst = 0.7f;
    return sv;
  };
  auto trial = [](TwoDNet& f, LeabraLayer* sv, int t, bool update) {
    std::vector<float> x(4, 0.0f);
    x[t % 4] = 1.0f;
    f.in->Init_InputData(f.net);
    f.SetInput(f.in, x);
    f.Apply({{0.2f + 0.2f * (t % 3), 0.9f - 0.3f * (t % 3)}}, Unit::TARG);
    sv->Init_InputData(f.net);
    sv->ext_flag = Unit::TARG;
    f.U(sv, 0)->targ = 0.25f * (t % 4);
    f.U(sv, 0)->ext_flag = Unit::TARG;
    VariantNet::RunPhases(f.net, 15);
    if (update) f.net->Compute_Weights();
  };
  TwoDNet a(7, 7, TwoDValSpec::GAUSSIAN, true);
  LeabraLayer* asv = make(a);
  a.net->flags = (Network::NetFlags)(a.net->flags | Network::SAVE_UNITS);
  a.BuildAll(9);
  for (int t = 0; t < 4; ++t) trial(a, asv, t, true);
  std::ostringstream os;
  ASSERT_TRUE(a.net->Save_strm(os));

  VariantNet b(1, 1, 1, 1);
  b.net->layers.Reset();
  taMsgCapture cap;
  ASSERT_TRUE(DumpFile::LoadText(os.str(), b.net));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  b.net->Build();
  auto* btd = dynamic_cast<TD*>(b.net->FindLayer("TwoD"));
  LeabraLayer* bsv = dynamic_cast<LeabraLayer*>(b.net->FindLayer("Scalar"));
  ASSERT_TRUE(btd && bsv);
  auto* bts = dynamic_cast<TwoDValLayerSpec*>(btd->spec.SPtr());
  auto* bss = dynamic_cast<ScalarValLayerSpec*>(bsv->spec.SPtr());
  ASSERT_TRUE(bts && bss);
  EXPECT_EQ(bss->scalar.rep, ScalarValSpec::GAUSSIAN);
  EXPECT_FLOAT_EQ(bss->val_range.min, -0.35f);
  EXPECT_FLOAT_EQ(bts->twod.mn_dst, 0.7f);
  EXPECT_FLOAT_EQ(bts->x_val_range.max, 1.35f);
  EXPECT_TRUE(b.U(bsv, 0)->HasUnitFlag(Unit::LAYER_SET));
  EXPECT_EQ(b.net->units_flat.FastEl(b.U(bsv, 0)->flat_idx), b.U(bsv, 0));
  EXPECT_EQ(btd->GetTwoDVal(TD::TWOD_Y, TD::TWOD_TARG, 0), a.val->GetTwoDVal(TD::TWOD_Y, TD::TWOD_TARG, 0));
  const std::vector<float> wa = a.Values(), wb = b.Values();
  ASSERT_EQ(wa.size(), wb.size());
  EXPECT_EQ(std::memcmp(wa.data(), wb.data(), wa.size() * sizeof(float)), 0);

  // one more trial on each from rest (activation state is not part of the file), without
  // learning: the same decoded values
  a.net->Init_Acts();
  trial(a, asv, 5, false);
  b.in = dynamic_cast<LeabraLayer*>(b.net->FindLayer("Input"));
  b.net->Init_Acts();
  std::vector<float> x(4, 0.0f);
  x[1] = 1.0f;
  b.in->Init_InputData(b.net);
  b.SetInput(b.in, x);
  float_Matrix m;
  m.SetGeom(2, 2, 1);
  m.Set(0.2f + 0.2f * (5 % 3), 0, 0);
  m.Set(0.9f - 0.3f * (5 % 3), 1, 0);
  btd->Init_InputData(b.net);
  btd->ApplyInputData(&m, Unit::TARG);
  bsv->Init_InputData(b.net);
  bsv->ext_flag = Unit::TARG;
  b.U(bsv, 0)->targ = 0.25f;
  b.U(bsv, 0)->ext_flag = Unit::TARG;
  VariantNet::RunPhases(b.net, 15);
  EXPECT_EQ(btd->GetTwoDVal(TD::TWOD_X, TD::TWOD_ACT_M, 0), a.val->GetTwoDVal(TD::TWOD_X, TD::TWOD_ACT_M, 0));
  EXPECT_EQ(b.U(bsv, 0)->act_m, a.U(asv, 0)->act_m);
}

// Trained through whole trials, a two-d value layer comes to read out each pattern's pair in
// the minus phase.
TEST(TwoDValLayer, LearnsToReadOutAPairPerPattern) {
  TwoDNet f(9, 9, TwoDValSpec::GAUSSIAN, true);
  f.BuildAll(4);
  const float px[4] = {0.0f, 1.0f, 0.0f, 1.0f}, py[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  const auto [first, last] = f.TrainPatterns(
      [&](int k) { f.Apply({{px[k], py[k]}}, Unit::TARG); },
      [&](int k) {
        return 0.5f * (std::fabs(f.Get(TD::TWOD_X, TD::TWOD_ACT_M) - px[k]) + std::fabs(f.Get(TD::TWOD_Y, TD::TWOD_ACT_M) - py[k]));
      },
      80, 0.08f);
  EXPECT_GT(first, 0.15f);
  EXPECT_LT(last, 0.12f) << "first " << first;
}

// Counts read from a file are bounded by the layer: a huge number of pairs is held by no more
// slots than units, a huge self-projection width connects the whole group and no more.
TEST(ValueLayers, HugeCountsAreBoundedByTheLayer) {
  TwoDNet f(3, 3, TwoDValSpec::GAUSSIAN);
  f.sp->twod.n_vals = 1000000000;
  f.val->UpdateTwoDValsGeom();
  EXPECT_EQ(f.val->twod_vals.dim(2), 9);
  f.BuildAll();
  f.Apply({{0.5f, 0.5f}});
  f.net->Trial_Init();
  f.Settle(2);   // clamps, decodes and records every slot the layer holds, and returns
  EXPECT_TRUE(f.sp->x_range.RangeTest(f.Get(TD::TWOD_X, TD::TWOD_ACT, 0)));
  int n = 0;
  f.val->ext_flag = Unit::TARG;   // every slot's target (0, 0) is scored once
  f.sp->Compute_SSE(f.val, f.net, n);
  EXPECT_EQ(n, 9);

  ScalarValNet s(12, ScalarValSpec::GAUSSIAN, false);
  LeabraPrjn* self = s.AddSelfPrjn();
  static_cast<ScalarValSelfPrjnSpec*>(self->GetPrjnSpec())->width = 2000000000;
  s.BuildAll();
  EXPECT_EQ(s.V(5)->recv.FindPrjn(self)->size, 11);
}

// A script's group index that names no group is refused: the 2D read-out of group -1 read
// units before the layer in the flat table.
TEST(TwoDValLayer, GroupIndexOutsideTheLayerIsRefused) {
  TwoDNet f(3, 3, TwoDValSpec::GAUSSIAN);
  f.BuildGroups(2);
  taMsgCapture cap;
  for (int g : {-1, -20, 2, 1 << 30}) {
    f.sp->ReadValue_ugp(f.val, Layer::ACC_GP, g, f.net);
    f.sp->ClampValue_ugp(f.val, Layer::ACC_GP, g, f.net, 1.0f);
  }
  EXPECT_EQ(cap.errors(), 8);
  cap.Clear();
  f.sp->ReadValue_ugp(f.val, Layer::ACC_GP, 1, f.net);
  EXPECT_EQ(cap.errors(), 0);
}

// Competitive learning: winner-take-all, soft normalisation, the Gaussian distance unit and
// both learning rules, plus a small network that learns to separate two patterns.

#include <cmath>

#include "ClConSpec.h"
#include "ClLayerSpec.h"
#include "SoftClConSpec.h"
#include "SoftClLayerSpec.h"
#include "SoftClUnitSpec.h"
#include "so_fixture.h"
#include "taMsgSink.h"

namespace {
struct Net : SoFixture {
  SoLayer* in;
  SoLayer* out;
  Projection* p;
  Net(int n_in, int n_out, uint32_t seed = 1) {
    in = AddLayer("in", n_in);
    out = AddLayer("out", n_out);
    p = AddPrjn(out, in);
    BuildAll(seed);
  }
};
}  // namespace

TEST(ClLayerSpec, WinnerTakesAllAcrossRanges) {
  struct Case { float lo, hi, avg; } cases[] = {{0.0f, 1.0f, 0.25f}, {-1.0f, 1.0f, -0.5f}};
  for (const Case& c : cases) {
    Net f(2, 4);
    auto* cl = f.NewSpec<ClLayerSpec>();
    ASSERT_TRUE(f.out->SetLayerSpec(cl));
    UnitSpec* us = f.out->GetUnitSpec();
    us->act_range.min = c.lo;
    us->act_range.max = c.hi;
    us->UpdateAfterEdit();
    const float nets[] = {0.3f, 0.8f, 0.8f, 0.1f};
    for (int i = 0; i < 4; ++i) f.U(f.out, i)->net = nets[i];
    f.out->sum_act = 7.0f;
    cl->Compute_Act_post(f.out, f.net);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(f.U(f.out, i)->act, i == 1 ? c.hi : c.lo);
    EXPECT_FLOAT_EQ(f.U(f.out, 1)->act_i, c.avg);
    EXPECT_FLOAT_EQ(f.out->avg_act, c.avg);
    EXPECT_FLOAT_EQ(f.out->sum_act, c.hi + 3.0f * c.lo);   // the sum that goes with avg_act
  }
}

TEST(ClLayerSpec, AllLesionedChangesNothingAndClampedLayerAverages) {
  Net f(3, 2);
  auto* cl = f.NewSpec<ClLayerSpec>();
  ASSERT_TRUE(f.out->SetLayerSpec(cl));
  ASSERT_TRUE(f.in->SetLayerSpec(cl));
  f.out->avg_act = 0.6f;
  for (int i = 0; i < 2; ++i) f.U(f.out, i)->Lesion();
  cl->Compute_Act_post(f.out, f.net);
  EXPECT_FLOAT_EQ(f.out->avg_act, 0.6f);
  f.SetInput(f.in, {1.0f, 0.0f, 1.0f});
  f.net->Compute_NetinAct();
  EXPECT_FLOAT_EQ(f.U(f.in, 0)->act, 1.0f);
  EXPECT_FLOAT_EQ(f.U(f.in, 2)->act, 1.0f);
  EXPECT_FLOAT_EQ(f.in->sum_act, 2.0f);
}

TEST(ClConSpec, MovesTowardNormalisedInputAndSkipsZeroInput) {
  Net f(4, 1);
  auto* cs = f.NewSpec<ClConSpec>();
  ASSERT_TRUE(f.p->SetConSpec(cs));
  f.SetInput(f.in, {1.0f, 0.0f, 0.0f, 1.0f});
  f.net->Compute_NetinAct();   // the input layer's sum_act becomes 2
  SoUnit* ru = f.U(f.out, 0);
  ru->act = 1.0f;
  f.SetWts(f.out, 0, {0.5f, 0.5f, 0.5f, 0.5f}, f.net);
  cs->Compute_dWt(f.RG(f.out, 0), ru, f.net);
  EXPECT_FLOAT_EQ(f.RG(f.out, 0)->sum_in_act, 2.0f);
  const float want[] = {0.0f, -0.5f, -0.5f, 0.0f};
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(f.Dwt(f.out, 0, k, f.net), want[k]);
  // all-zero input: no finite target, no change
  f.SetInput(f.in, {0.0f, 0.0f, 0.0f, 0.0f});
  f.net->Compute_NetinAct();
  ru->act = 1.0f;
  f.net->Init_dWt();
  cs->Compute_dWt(f.RG(f.out, 0), ru, f.net);
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(f.Dwt(f.out, 0, k, f.net), 0.0f);
}

TEST(ClConSpec, ComputeAvgActSourceUsesTheGroupsOwnInputs) {
  Net f(4, 1);
  auto* cs = f.NewSpec<ClConSpec>();
  cs->avg_act_source = SoConSpec::COMPUTE_AVG_ACT;
  ASSERT_TRUE(f.p->SetConSpec(cs));
  f.SetInput(f.in, {1.0f, 0.5f, 0.0f, 0.5f});
  f.net->Compute_NetinAct();
  f.in->sum_act = 100.0f;   // would be used by LAYER_AVG_ACT
  cs->Compute_AvgInAct(f.RG(f.out, 0), f.U(f.out, 0), f.net);
  EXPECT_FLOAT_EQ(f.RG(f.out, 0)->sum_in_act, 2.0f);
  EXPECT_FLOAT_EQ(f.RG(f.out, 0)->avg_in_act, 0.5f);
}

TEST(SoftClConSpec, MovesTowardInputByActivation) {
  Net f(1, 1);
  auto* cs = f.NewSpec<SoftClConSpec>();
  ASSERT_TRUE(f.p->SetConSpec(cs));
  f.U(f.in, 0)->act = 1.0f;
  f.U(f.out, 0)->act = 0.2f;
  f.SetWts(f.out, 0, {0.5f}, f.net);
  cs->Compute_dWt(f.RG(f.out, 0), f.U(f.out, 0), f.net);
  EXPECT_FLOAT_EQ(f.Dwt(f.out, 0, 0, f.net), 0.1f);
}

TEST(SoftClUnitSpec, GaussianOfDistanceAndConstants) {
  Net f(2, 2);
  auto* us = f.NewSpec<SoftClUnitSpec>();
  ASSERT_TRUE(f.out->SetUnitSpec(us));
  EXPECT_NEAR(us->norm_const, 0.398942f, 1e-6);
  EXPECT_FLOAT_EQ(us->denom_const, 0.5f);
  f.SetInput(f.in, {1.0f, 0.0f});
  f.SetWts(f.out, 0, {1.0f, 0.0f}, f.net);   // distance 0
  f.SetWts(f.out, 1, {0.0f, 1.0f}, f.net);   // distance 2
  f.net->Compute_NetinAct();
  EXPECT_FLOAT_EQ(f.U(f.out, 0)->net, 0.0f);
  EXPECT_FLOAT_EQ(f.U(f.out, 1)->net, 2.0f);
  EXPECT_NEAR(f.U(f.out, 0)->act_i, 0.398942f, 1e-6);
  EXPECT_NEAR(f.U(f.out, 1)->act_i, 0.398942f * std::exp(-1.0f), 1e-6);
  us->var = 2.0f;
  us->UpdateAfterEdit();
  EXPECT_NEAR(us->norm_const, 1.0f / std::sqrt(4.0f * 3.14159265f), 1e-6);
  EXPECT_FLOAT_EQ(us->denom_const, 0.25f);
  // a variance with no Gaussian is refused with a warning
  taMsgCapture cap;
  us->var = 0.0f;
  us->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(us->var, 1.0f);
  EXPECT_TRUE(std::isfinite(us->norm_const));
  EXPECT_GE(cap.warnings(), 1);
}

TEST(SoftClLayerSpec, NormalisesIncludingLesionedUnits) {
  Net f(1, 3);
  auto* ls = f.NewSpec<SoftClLayerSpec>();
  ASSERT_TRUE(f.out->SetLayerSpec(ls));
  EXPECT_EQ(ls->netin_type, SoLayerSpec::MIN_NETIN_WINS);
  const float acts[] = {0.2f, 0.2f, 0.4f};
  for (int i = 0; i < 3; ++i) f.U(f.out, i)->act = acts[i];
  ls->Compute_Act_post(f.out, f.net);
  EXPECT_FLOAT_EQ(f.U(f.out, 0)->act, 0.25f);
  EXPECT_FLOAT_EQ(f.U(f.out, 2)->act, 0.5f);
  EXPECT_NEAR(f.out->avg_act, 1.0f / 3.0f, 1e-6);
  // lesioned: still in the sum and rescaled, not in the average
  for (int i = 0; i < 3; ++i) f.U(f.out, i)->act = acts[i];
  f.U(f.out, 2)->Lesion();
  ls->Compute_Act_post(f.out, f.net);
  EXPECT_FLOAT_EQ(f.U(f.out, 2)->act, 0.5f);
  EXPECT_FLOAT_EQ(f.out->sum_act, 0.5f);
  // a zero sum is left as it is
  for (int i = 0; i < 3; ++i) f.U(f.out, i)->act = 0.0f;
  ls->Compute_Act_post(f.out, f.net);
  EXPECT_FLOAT_EQ(f.U(f.out, 0)->act, 0.0f);
}

// Two orthogonal patterns, two competing units: after training each pattern has its own
// winner whose weights sit within 0.05 of the pattern divided by its summed activation.
TEST(ClLearning, SeparatesTwoPatternsIntoDistinctWinners) {
  Net f(4, 2, 7);
  auto* cs = f.NewSpec<ClConSpec>();
  cs->lrate = 0.2f;
  ASSERT_TRUE(f.p->SetConSpec(cs));
  ASSERT_TRUE(f.out->SetLayerSpec(f.NewSpec<ClLayerSpec>()));
  f.net->Init_Weights();
  const std::vector<float> pats[2] = {{1, 1, 0, 0}, {0, 0, 1, 1}};
  f.net->train_mode = Network::TRAIN;
  for (int epoch = 0; epoch < 60; ++epoch) {
    for (const auto& pat : pats) {
      f.SetInput(f.in, pat);
      f.net->Trial_Run();
      f.net->Compute_Weights();
    }
  }
  int win[2];
  float max_err = 0.0f;
  for (int p = 0; p < 2; ++p) {
    f.SetInput(f.in, pats[p]);
    f.net->train_mode = Network::TEST;
    f.net->Trial_Run();
    win[p] = f.U(f.out, 0)->act > f.U(f.out, 1)->act ? 0 : 1;
    for (int k = 0; k < 4; ++k)
      max_err = std::max(max_err, std::fabs(f.Wt(f.out, win[p], k, f.net) - pats[p][k] / 2.0f));
  }
  EXPECT_NE(win[0], win[1]);
  EXPECT_LT(max_err, 0.05f);
}

// Two levels of competition: the upper layer normalises the lower layer's winner pattern by the
// lower layer's summed activation, so its winner moves toward that pattern.
TEST(ClLearning, UpperCompetitiveLayerLearnsFromTheLowerWinner) {
  SoFixture f;
  SoLayer* in = f.AddLayer("in", 4);
  SoLayer* mid = f.AddLayer("mid", 2);
  SoLayer* top = f.AddLayer("top", 2);
  f.AddPrjn(mid, in);
  f.AddPrjn(top, mid);
  f.BuildAll(3);
  auto* cs = f.NewSpec<ClConSpec>();
  cs->lrate = 0.5f;
  auto* cl = f.NewSpec<ClLayerSpec>();
  for (SoLayer* l : {mid, top}) {
    ASSERT_TRUE(l->projections.FastEl(0)->SetConSpec(cs));
    ASSERT_TRUE(l->SetLayerSpec(cl));
  }
  f.net->Init_Weights();
  f.SetInput(in, {1.0f, 1.0f, 0.0f, 0.0f});
  f.net->train_mode = Network::TRAIN;
  f.net->Trial_Run();
  ASSERT_NE(mid->sum_act, 0.0f);
  EXPECT_FLOAT_EQ(mid->sum_act, 1.0f);   // one winner at 1, one loser at 0
  const int mw = f.U(mid, 0)->act > f.U(mid, 1)->act ? 0 : 1;
  const int tw = f.U(top, 0)->act > f.U(top, 1)->act ? 0 : 1;
  std::vector<float> before;
  for (int k = 0; k < 2; ++k) before.push_back(f.Wt(top, tw, k, f.net));
  f.net->Compute_Weights();
  for (int k = 0; k < 2; ++k) {
    const float target = k == mw ? 1.0f : 0.0f;   // the lower pattern over its sum of 1
    EXPECT_NEAR(f.Wt(top, tw, k, f.net), before[k] + 0.5f * (target - before[k]), 1e-6) << k;
  }
}

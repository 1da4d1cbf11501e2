// The self-organizing base: network defaults, winner search, averages, soft-max, the
// threshold-linear unit, Hebbian change and the weight update, and the trial.

#include <cmath>

#include "HebbConSpec.h"
#include "SoCon.h"
#include "SoSendCons.h"
#include "SoftMaxLayerSpec.h"
#include "ThreshLinSoUnitSpec.h"
#include "ClLayerSpec.h"
#include "SoftClUnitSpec.h"
#include "SomLayerSpec.h"
#include "so_fixture.h"
#include "init_steps_check.h"
#include "ClConSpec.h"
#include "ZshConSpec.h"
#include "taMsgSink.h"

struct TwoLayer : SoFixture {
  SoLayer* in = nullptr;
  SoLayer* out = nullptr;
  Projection* p = nullptr;
  TwoLayer(int n_in, int n_out) {
    in = AddLayer("in", n_in);
    out = AddLayer("out", n_out);
    p = AddPrjn(out, in);
    BuildAll();
  }
};

TEST(SoNetwork, NewProjectionsAndLayersGetTheFamilyTypes) {
  TwoLayer f(4, 3);
  EXPECT_EQ(f.p->con_type, SoCon::StatTypeDef());
  EXPECT_EQ(f.p->recvcons_type, SoRecvCons::StatTypeDef());
  EXPECT_EQ(f.p->sendcons_type, SoSendCons::StatTypeDef());
  ASSERT_NE(f.p->con_spec.SPtr(), nullptr);
  EXPECT_TRUE(f.p->con_spec.SPtr()->InheritsFrom(HebbConSpec::StatTypeDef()));
  ASSERT_NE(f.out->spec.SPtr(), nullptr);
  EXPECT_TRUE(f.out->spec.SPtr()->InheritsFrom(SoLayerSpec::StatTypeDef()));
  EXPECT_EQ(f.out->GetLayerSpec(), f.out->spec.SPtr());
  EXPECT_TRUE(f.out->GetUnitSpec()->InheritsFrom(SoUnitSpec::StatTypeDef()));
  EXPECT_TRUE(f.U(f.out, 0)->InheritsFrom(SoUnit::StatTypeDef()));
  EXPECT_TRUE(f.net->null_unit->InheritsFrom(SoUnit::StatTypeDef()));
  EXPECT_TRUE(f.U(f.out, 0)->recv.FastEl(0)->InheritsFrom(SoRecvCons::StatTypeDef()));
  EXPECT_EQ(f.U(f.out, 0)->recv.FastEl(0)->size, 4);
  // Hebbian weights: -1..1, random around 0.5
  HebbConSpec* cs = static_cast<HebbConSpec*>(f.p->con_spec.SPtr());
  EXPECT_FLOAT_EQ(cs->wt_limits.min, -1.0f);
  EXPECT_FLOAT_EQ(cs->wt_limits.max, 1.0f);
  EXPECT_DOUBLE_EQ(cs->rnd.mean, 0.5);
  EXPECT_FLOAT_EQ(cs->lrate, 0.1f);
}

TEST(SoNetwork, SetLayerSpecRefusesAWrongKindAndNull) {
  TwoLayer f(2, 2);
  taMsgCapture cap;
  EXPECT_FALSE(f.out->SetLayerSpec(nullptr));
  auto* cl = f.NewSpec<ClLayerSpec>();
  EXPECT_TRUE(f.out->SetLayerSpec(cl));
  EXPECT_EQ(f.out->spec.SPtr(), cl);
  // a plain layer spec is not a self-organizing one
  LayerSpec* plain = static_cast<LayerSpec*>(f.net->specs.New(1, LayerSpec::StatTypeDef()));
  const int errs = cap.errors();
  EXPECT_FALSE(f.out->SetLayerSpec(plain));
  EXPECT_EQ(f.out->spec.SPtr(), cl);
  EXPECT_EQ(cap.errors(), errs + 1);
  EXPECT_TRUE(taString(cap.Last()).contains("incorrect type of Spec:"));
}

TEST(SoNetwork, SpecTypeOptionsAndDefaults) {
  TypeDef* td = SoConSpec::StatTypeDef();
  EXPECT_TRUE(td->HasOption("VIRT_BASE"));
  EXPECT_TRUE(td->HasOption("STEM_BASE"));
  ASSERT_NE(td->FindMemberName("avg_act_source"), nullptr);
  ASSERT_NE(td->FindSubType("AvgInActSource"), nullptr);
  EXPECT_EQ(td->FindSubType("AvgInActSource")->GetEnumVal("COMPUTE_AVG_ACT"), 1);
  ASSERT_NE(SoLayerSpec::StatTypeDef()->FindSubType("NetInType"), nullptr);
  EXPECT_EQ(SoLayerSpec::StatTypeDef()->FindSubType("NetInType")->GetEnumVal("MIN_NETIN_WINS"), 1);
  // members in declaration order with their defaults
  TypeDef* zt = SoftClUnitSpec::StatTypeDef();
  EXPECT_TRUE(zt->FindMemberName("norm_const")->HasOption("HIDDEN"));
  EXPECT_TRUE(SoLayer::StatTypeDef()->FindMemberName("winner")->HasOption("NO_SAVE"));
  EXPECT_TRUE(SoCon::StatTypeDef()->FindMemberName("pdw")->HasOption("NO_SAVE"));
  ASSERT_NE(SomLayerSpec::StatTypeDef()->FindMethodName("GaussianKernelActs"), nullptr);
}

// winner search: ties to the earlier unit, lesioned units skipped, activations reset
struct WinCase {
  std::vector<float> nets;
  int lesioned;   // -1: none
  SoLayerSpec::NetInType type;
  int winner;
};
TEST(SoLayerSpec, FindWinnerTable) {
  const WinCase cases[] = {
      {{0.1f, 0.9f, 0.9f, 0.2f}, -1, SoLayerSpec::MAX_NETIN_WINS, 1},
      {{0.1f, 0.9f, 0.9f, 0.2f}, 1, SoLayerSpec::MAX_NETIN_WINS, 2},
      {{0.3f, 0.1f, 0.5f, 0.1f}, -1, SoLayerSpec::MIN_NETIN_WINS, 1},
      {{0.3f, 0.1f, 0.5f, 0.1f}, 1, SoLayerSpec::MIN_NETIN_WINS, 3},
      {{-2.0f, -1.0f, -3.0f, -3.0f}, -1, SoLayerSpec::MAX_NETIN_WINS, 1},
  };
  for (const WinCase& c : cases) {
    TwoLayer f(2, 4);
    SoLayerSpec* ls = f.out->spec.SPtr();
    ls->netin_type = c.type;
    for (int i = 0; i < 4; ++i) {
      f.U(f.out, i)->net = c.nets[i];
      f.U(f.out, i)->act = 0.7f;
      f.U(f.out, i)->act_i = 0.7f;
    }
    if (c.lesioned >= 0) f.U(f.out, c.lesioned)->Lesion();
    SoUnit* w = ls->FindWinner(f.out);
    EXPECT_EQ(w, f.U(f.out, c.winner));
    for (int i = 0; i < 4; ++i) {
      const float want = i == c.lesioned ? 0.7f : 0.0f;
      EXPECT_FLOAT_EQ(f.U(f.out, i)->act, want);
      EXPECT_FLOAT_EQ(f.U(f.out, i)->act_i, want);
    }
  }
}

TEST(SoLayerSpec, AllLesionedHasNoWinnerAndZeroAverages) {
  TwoLayer f(2, 3);
  SoLayerSpec* ls = f.out->spec.SPtr();
  for (int i = 0; i < 3; ++i) {
    f.U(f.out, i)->act = 0.5f;
    f.U(f.out, i)->Lesion();
  }
  EXPECT_EQ(ls->FindWinner(f.out), nullptr);
  EXPECT_FLOAT_EQ(f.U(f.out, 0)->act, 0.5f);
  f.out->sum_act = f.out->avg_act = 9.0f;
  ls->Compute_AvgAct(f.out, f.net);
  EXPECT_FLOAT_EQ(f.out->sum_act, 0.0f);
  EXPECT_FLOAT_EQ(f.out->avg_act, 0.0f);
}

TEST(SoLayerSpec, AverageCountsLesionedUnitsInTheDivisor) {
  TwoLayer f(2, 4);
  for (int i = 0; i < 4; ++i) f.U(f.out, i)->act = 1.0f;
  f.U(f.out, 2)->act = 5.0f;
  f.U(f.out, 2)->Lesion();
  f.out->Compute_AvgAct(f.net);
  EXPECT_FLOAT_EQ(f.out->sum_act, 3.0f);
  EXPECT_FLOAT_EQ(f.out->avg_act, 0.75f);
}

TEST(SoftMaxLayerSpec, EqualNetsShareTheRangeAndGainZeroIgnoresNet) {
  TwoLayer f(2, 4);
  auto* sm = f.NewSpec<SoftMaxLayerSpec>();
  ASSERT_TRUE(f.out->SetLayerSpec(sm));
  f.U(f.out, 3)->Lesion();
  for (int i = 0; i < 3; ++i) f.U(f.out, i)->net = 2.0f;
  sm->Compute_Act_post(f.out, f.net);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(f.U(f.out, i)->act, 1.0f / 3.0f, 1e-6);
  EXPECT_NEAR(f.out->sum_act, 1.0f, 1e-6);
  sm->softmax_gain = 0.0f;
  f.U(f.out, 0)->net = 7.0f;
  f.U(f.out, 1)->net = -3.0f;
  sm->Compute_Act_post(f.out, f.net);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(f.U(f.out, i)->act, 1.0f / 3.0f, 1e-6);
  // unequal nets with gain 1: exp ratio
  sm->softmax_gain = 1.0f;
  f.U(f.out, 0)->net = std::log(2.0f);
  f.U(f.out, 1)->net = 0.0f;
  f.U(f.out, 2)->net = 0.0f;
  sm->Compute_Act_post(f.out, f.net);
  EXPECT_NEAR(f.U(f.out, 0)->act, 0.5f, 1e-6);
  EXPECT_NEAR(f.U(f.out, 1)->act, 0.25f, 1e-6);
  // nets whose exponentials overflow still share the range by their differences
  sm->softmax_gain = 1.0f;
  f.U(f.out, 0)->net = 200.0f + std::log(2.0f);
  f.U(f.out, 1)->net = 200.0f;
  f.U(f.out, 2)->net = 200.0f;
  sm->Compute_Act_post(f.out, f.net);
  EXPECT_NEAR(f.U(f.out, 0)->act, 0.5f, 1e-5);
  EXPECT_NEAR(f.U(f.out, 2)->act, 0.25f, 1e-5);
}

TEST(SoftMaxLayerSpec, ClampedLayerOnlyAverages) {
  TwoLayer f(3, 2);
  auto* sm = f.NewSpec<SoftMaxLayerSpec>();
  ASSERT_TRUE(f.in->SetLayerSpec(sm));
  f.SetInput(f.in, {1.0f, 0.0f, 1.0f});
  f.net->Compute_NetinAct();
  EXPECT_FLOAT_EQ(f.U(f.in, 0)->act, 1.0f);
  EXPECT_FLOAT_EQ(f.U(f.in, 1)->act, 0.0f);
  EXPECT_FLOAT_EQ(f.in->sum_act, 2.0f);
  EXPECT_NEAR(f.in->avg_act, 2.0f / 3.0f, 1e-6);
}

TEST(ThreshLinSoUnitSpec, SubtractsThresholdAndClipsAtZero) {
  TwoLayer f(1, 1);
  auto* us = f.NewSpec<ThreshLinSoUnitSpec>();
  us->threshold = 0.5f;
  SoUnit* u = f.U(f.out, 0);
  const float cases[][2] = {{0.5f, 0.0f}, {0.7f, 0.2f}, {-1.0f, 0.0f}, {2.0f, 1.5f}};
  for (auto& c : cases) {
    u->net = c[0];
    us->Compute_Act(u, f.net);
    EXPECT_NEAR(u->act, c[1], 1e-6);
  }
}

TEST(SoConSpec, WeightUpdateAppliesRateRecordsPdwAndLimits) {
  TwoLayer f(2, 1);
  auto* cs = f.NewSpec<HebbConSpec>();
  cs->wt_limits.min = 0.0f;   // the family default
  cs->wt_limits.max = 1.0f;
  ASSERT_TRUE(f.p->SetConSpec(cs));
  RecvCons* cg = f.U(f.out, 0)->recv.FastEl(0);
  cg->Cn(0, ConSpec::WT, f.net) = 0.95f;
  cg->Cn(0, ConSpec::DWT, f.net) = 1.0f;
  cg->Cn(1, ConSpec::WT, f.net) = 0.5f;
  cg->Cn(1, ConSpec::DWT, f.net) = -2.0f;
  f.net->Compute_Weights();
  EXPECT_FLOAT_EQ(cg->Cn(0, ConSpec::WT, f.net), 1.0f);
  EXPECT_FLOAT_EQ(cg->Cn(0, SoConSpec::PDW, f.net), 1.0f);
  EXPECT_FLOAT_EQ(cg->Cn(0, ConSpec::DWT, f.net), 0.0f);
  EXPECT_FLOAT_EQ(cg->Cn(1, ConSpec::WT, f.net), 0.3f);
  EXPECT_FLOAT_EQ(cg->Cn(1, SoConSpec::PDW, f.net), -2.0f);
  // a fresh weight init clears pdw
  f.net->Init_Weights();
  EXPECT_FLOAT_EQ(cg->Cn(0, SoConSpec::PDW, f.net), 0.0f);
}

TEST(SoNetwork, TrialLearnsHebbianOnlyInTrainMode) {
  TwoLayer f(3, 2);
  f.SetInput(f.in, {1.0f, 0.0f, 0.5f});
  f.SetWts(f.out, 0, {0.5f, 0.5f, 0.5f}, f.net);
  f.SetWts(f.out, 1, {0.0f, 0.0f, 0.0f}, f.net);
  f.net->train_mode = Network::TEST;
  f.net->Trial_Run();
  EXPECT_NEAR(f.U(f.out, 0)->act, 0.75f, 1e-6);   // linear: act = net
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(f.Dwt(f.out, 0, k, f.net), 0.0f);
  f.net->train_mode = Network::TRAIN;
  f.net->Trial_Run();
  EXPECT_NEAR(f.Dwt(f.out, 0, 0, f.net), 0.75f, 1e-6);
  EXPECT_FLOAT_EQ(f.Dwt(f.out, 0, 1, f.net), 0.0f);
  EXPECT_NEAR(f.Dwt(f.out, 0, 2, f.net), 0.375f, 1e-6);
  // receiving activation 0: no change
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(f.Dwt(f.out, 1, k, f.net), 0.0f);
  // the trial itself never moves weights
  EXPECT_FLOAT_EQ(f.Wt(f.out, 0, 0, f.net), 0.5f);
}

TEST(SoNetwork, UpperLayerSeesMiddleLayerBeforeCompetition) {
  SoFixture f;
  SoLayer* in = f.AddLayer("in", 2);
  SoLayer* mid = f.AddLayer("mid", 2);
  SoLayer* top = f.AddLayer("top", 1);
  f.AddPrjn(mid, in);
  f.AddPrjn(top, mid);
  f.BuildAll();
  ASSERT_TRUE(mid->SetLayerSpec(f.NewSpec<ClLayerSpec>()));
  f.SetInput(in, {1.0f, 1.0f});
  f.SetWts(mid, 0, {0.2f, 0.2f}, f.net);   // net 0.4
  f.SetWts(mid, 1, {0.3f, 0.3f}, f.net);   // net 0.6, wins
  f.SetWts(top, 0, {1.0f, 1.0f}, f.net);
  f.net->Compute_NetinAct();
  EXPECT_FLOAT_EQ(f.U(mid, 0)->act, 0.0f);
  EXPECT_FLOAT_EQ(f.U(mid, 1)->act, 1.0f);
  f.SetWts(top, 0, {1.0f, 0.0f}, f.net);
  f.net->Compute_NetinAct();
  EXPECT_NEAR(f.U(top, 0)->net, 0.4f, 1e-6);   // the loser's linear activation
}

// Init_Weights takes each group in one pass and gives what the per-connection steps give
// (weights drawn and limited, pdw cleared), under each draw and for derived specs.
TEST(SoConSpecInit, GroupInitEqualsTheConnectionSteps) {
  struct Case {
    TypeDef* spec;
    Random::Type rnd;
  };
  const Case cases[] = {{SoConSpec::StatTypeDef(), Random::UNIFORM},
                        {SoConSpec::StatTypeDef(), Random::GAUSSIAN},
                        {SoConSpec::StatTypeDef(), Random::NONE},
                        {ClConSpec::StatTypeDef(), Random::UNIFORM},
                        {ZshConSpec::StatTypeDef(), Random::UNIFORM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.spec->name << " rnd " << c.rnd);
    ExpectTwoLayerGroupInitMatches<SoFixture>(c.spec, [&](ConSpec* cs) {
      cs->rnd.type = c.rnd;
      cs->rnd.var = 0.8;   // past the limits 0 .. 1 on both sides
    });
  }
}

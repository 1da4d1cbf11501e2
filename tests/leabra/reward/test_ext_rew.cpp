// The external-reward layer: the reward of a trial from output errors, from a target or from a
// dopamine value, as the network and the clamped value units show it.

#include <gtest/gtest.h>

#include "ExtRewLayerSpec.h"
#include "LeabraTdUnit.h"
#include "LeabraTdUnitSpec.h"
#include "reward_fixture.h"
#include "taMsgSink.h"

namespace {

// Input, Hidden, Output (target) and Compare layers, RewTarg, then ExtRew reading them all
// through markers (n_groups > 0: ExtRew in that many groups of 12)
struct ExtRewNet : RewardNet {
  LeabraLayer* targ = nullptr;
  LeabraLayer* cmp = nullptr;
  LeabraLayer* er = nullptr;
  ExtRewLayerSpec* es = nullptr;
  explicit ExtRewNet(int n_groups = 0) {
    cmp = AddLayer("Compare", 4);
    targ = AddLayer("RewTarg", 1);
    er = AddLayer("ExtRew", 12);
    if (n_groups > 0) er->SetNUnitGroups(n_groups);
    es = NewSpec<ExtRewLayerSpec>();
    er->SetLayerSpec(es);
    auto* us = NewSpec<LeabraUnitSpec>();
    us->act.avg_dt = 0.0f;
    er->unit_spec.SetSpec(us);
    AddMarker(er, targ);
    AddMarker(er, out);
    AddMarker(er, cmp);
    BuildAll();
  }
  LeabraUnit* V(int g = 0) { return U(er, g * 12); }
  // the start of phase p as the schedule runs it
  void Phase(int p) {
    net->phase_no = p;
    es->Compute_HardClamp(er, net);
  }
  void OutErr(float rew_targ, int out_flag, float out_err, int cmp_flag, float cmp_err) {
    U(targ, 0)->act_eq = rew_targ;
    out->ext_flag = (Unit::ExtType)out_flag;
    out->norm_err = out_err;
    cmp->ext_flag = (Unit::ExtType)cmp_flag;
    cmp->norm_err = cmp_err;
  }
};

constexpr float kNone = -1.1f;

}  // namespace

TEST(RewardExtRew, MinusPhaseShowsNoRewardWhateverTheType) {
  for (auto rt : {ExtRewLayerSpec::OUT_ERR_REW, ExtRewLayerSpec::EXT_REW, ExtRewLayerSpec::DA_REW}) {
    ExtRewNet f;
    f.es->rew_type = rt;
    f.OutErr(0.9f, Unit::TARG, 0.0f, 0, 0.0f);
    f.V()->dav = 1.0f;
    f.Phase(0);
    EXPECT_EQ(f.net->ext_rew, kNone) << rt;
    EXPECT_FALSE(f.net->ext_rew_avail);
    EXPECT_EQ(f.net->norew_val, 0.5f);
    EXPECT_EQ(f.V()->act_eq, 0.5f);   // the value unit shows the clamped no-reward value
    EXPECT_TRUE(f.er->hard_clamped);
  }
}

TEST(RewardExtRew, OutputErrorRewardOnlyWhenRewTargSignalsAndTargetsCount) {
  struct Case {
    const char* what;
    float rew_targ;
    int out_flag;
    float out_err;
    int cmp_flag;
    float cmp_err;
    bool graded;
    float want;   // kNone: no reward
  };
  const std::vector<Case> cases = {
      {"RewTarg exactly .5", 0.5f, Unit::TARG, 0.0f, 0, 0.0f, false, kNone},
      {"correct", 0.9f, Unit::TARG, 0.0f, 0, 0.0f, false, 1.0f},
      {"any error", 0.9f, Unit::TARG, 0.1f, 0, 0.0f, false, 0.0f},
      {"graded", 0.9f, Unit::TARG, 0.25f, 0, 0.0f, true, 0.75f},
      {"targets only, comparison ignored", 0.9f, Unit::TARG, 0.0f, Unit::COMP, 1.0f, false, 1.0f},
      {"no target: comparison counts", 0.9f, 0, 0.0f, Unit::COMP, 1.0f, false, 0.0f},
      // no marked layer gives information: no reward (not a reward below any error)
      {"no information", 0.9f, 0, 0.0f, 0, 0.0f, false, kNone},
  };
  for (const Case& c : cases) {
    ExtRewNet f;
    f.es->out_err.graded = c.graded;
    f.OutErr(c.rew_targ, c.out_flag, c.out_err, c.cmp_flag, c.cmp_err);
    f.Phase(1);
    EXPECT_FLOAT_EQ(f.net->ext_rew, c.want) << c.what;
    EXPECT_EQ(f.net->ext_rew_avail, c.want != kNone) << c.what;
    EXPECT_FLOAT_EQ(f.V()->dav, c.want == kNone ? 0.0f : c.want) << c.what;
    EXPECT_FLOAT_EQ(f.V()->act_eq, c.want == kNone ? 0.5f : c.want) << c.what;
  }
}

TEST(RewardExtRew, TargetRewardPerGroupAndNoRewardValue) {
  {
    ExtRewNet f(3);
    f.es->rew_type = ExtRewLayerSpec::EXT_REW;
    f.er->SetExtFlag(Unit::TARG);
    const float r[3] = {1.0f, 0.2f, 0.5f};
    for (int g = 0; g < 3; ++g) f.V(g)->ext = r[g];
    f.Phase(1);
    EXPECT_FLOAT_EQ(f.net->ext_rew, 0.6f);   // the mean over rewarded groups; 0.5 is "no reward"
    EXPECT_TRUE(f.net->ext_rew_avail);
    EXPECT_FLOAT_EQ(f.V(1)->dav, 0.2f);
    EXPECT_FLOAT_EQ(f.V(2)->act_eq, 0.5f);
  }
  for (float target : {0.5f, 1.0f}) {
    ExtRewNet f;
    f.es->rew_type = ExtRewLayerSpec::EXT_REW;
    // 0.5 is the no-reward value; 1 comes without the layer's TARG flag, so it is no target
    f.V()->ext = target;
    if (target == 0.5f) f.er->SetExtFlag(Unit::TARG);
    f.Phase(1);
    EXPECT_FALSE(f.net->ext_rew_avail) << target;
    EXPECT_EQ(f.net->ext_rew, kNone);
  }
}

TEST(RewardExtRew, DopamineRewardIsNeverThePreviousTrialsValue) {
  ExtRewNet f;
  f.es->rew_type = ExtRewLayerSpec::DA_REW;
  f.net->Trial_Init();
  f.V()->dav = 0.8f;   // a dopamine layer's broadcast
  f.Phase(1);
  EXPECT_FLOAT_EQ(f.net->ext_rew, 0.8f);
  EXPECT_TRUE(f.net->ext_rew_avail);
  f.net->Trial_Init();   // the next trial, on which nothing writes the value unit's dav
  f.Phase(1);
  EXPECT_FALSE(f.net->ext_rew_avail);
  EXPECT_EQ(f.net->ext_rew, kNone);
}

TEST(RewardExtRew, AverageIsSubtractedBeforeItsUpdate) {
  ExtRewNet f;
  f.es->rew_type = ExtRewLayerSpec::EXT_REW;
  f.es->avg_rew.sub_avg = true;
  f.es->avg_rew.avg_dt = 0.1f;
  f.V()->act_avg = 0.4f;
  f.er->SetExtFlag(Unit::TARG);
  f.V()->ext = 1.0f;
  f.Phase(1);
  EXPECT_FLOAT_EQ(f.V()->dav, 0.6f);
  EXPECT_FLOAT_EQ(f.V()->act_avg, 0.46f);
  EXPECT_NEAR(f.V()->act_eq, 0.6f, 1e-6f);   // the clamped pattern shows the difference
  EXPECT_FLOAT_EQ(f.net->ext_rew, 1.0f);
}

TEST(RewardExtRew, UnitsAreSetByTheLayerOnlyAndTheCheckNamesWhatIsMissing) {
  ExtRewNet f;
  FOREACH_LEAF(Unit, u, f.er->units) {
    EXPECT_TRUE(u->HasUnitFlag(Unit::LAYER_SET));   // no unit pass computes them
    EXPECT_GT(u->flat_idx, 0);                       // and a sender can still reach them
  }
  EXPECT_FALSE(f.es->Compute_dWt_FirstPlus_Test(f.er, f.net));
  {
    taMsgCapture cap;
    EXPECT_TRUE(f.es->CheckConfig_Layer(f.er, false)) << cap.Last();
    EXPECT_TRUE(f.er->HasLayerFlag(Layer::NO_ADD_SSE));
  }
  // OUT_ERR_REW without RewTarg fails and says so
  ExtRewNet g;
  g.targ->SetName("NotRewTarg");
  taMsgCapture cap;
  EXPECT_FALSE(g.es->CheckConfig_Layer(g.er, false));
  EXPECT_TRUE(cap.Contains("requires a recv MarkerConSpec connection from layer called RewTarg")) << cap.Last();
  g.es->rew_type = ExtRewLayerSpec::DA_REW;
  g.er->projections.RemoveAll();
  g.BuildAll();
  EXPECT_FALSE(g.es->CheckConfig_Layer(g.er, false));
  EXPECT_TRUE(cap.Contains("requires at least one recv MarkerConSpec connection from DA layer")) << cap.Last();
}

TEST(RewardTdUnit, TraceDecaysByLambdaAndInitResetsThePreviousState) {
  RewardNet f;
  f.hid->SetUnitType(LeabraTdUnit::StatTypeDef());
  auto* us = f.NewSpec<LeabraTdUnitSpec>();
  us->lambda = 0.5f;
  f.hid->unit_spec.SetSpec(us);
  f.BuildAll();
  auto* u = static_cast<LeabraTdUnit*>(f.hid->units.Leaf(0));
  EXPECT_EQ(u->p_act_p, -0.01f);
  EXPECT_EQ(u->p_act_m, -0.01f);
  std::vector<float> tr;
  for (float ap : {1.0f, 1.0f, 0.0f}) {
    u->act_p = ap;
    u->act_m = 0.3f;
    us->EncodeState(u, f.net);
    tr.push_back(u->trace);
  }
  EXPECT_EQ(tr, (std::vector<float>{1.0f, 1.5f, 0.75f}));
  EXPECT_EQ(u->p_act_p, 0.0f);
  EXPECT_EQ(u->p_act_m, 0.3f);
  LeabraTdUnit copy(*u);
  EXPECT_EQ(copy.trace, 0.75f);
  f.net->Init_Acts();
  EXPECT_EQ(u->p_act_m, -0.01f);
  EXPECT_EQ(u->trace, 0.75f);   // only a weight initialisation clears the trace
  f.net->Init_Weights();
  EXPECT_EQ(u->trace, 0.0f);
}

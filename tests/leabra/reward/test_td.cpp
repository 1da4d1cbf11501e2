// TD reward prediction: the integration of prediction and reward, the TD error and its
// delivery, the learning target of the prediction layer, the checks, the wizard's circuit, and
// a Pavlovian sequence on which the wizard-built network learns.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "ClampDaLayerSpec.h"
#include "ControlPanel.h"
#include "DumpFile.h"
#include "FullPrjnSpec.h"
#include "MarkerConSpec.h"
#include "MatrixLayerSpec.h"
#include "OneToOnePrjnSpec.h"
#include "Projection.h"
#include "RecvCons.h"
#include "td_fixture.h"

namespace {

struct TdFix : TdWizFixture {};

LeabraUnit* First(Layer* l) { return static_cast<LeabraUnit*>(l->units.Leaf(0)); }

bool Receives(Layer* to, Layer* from, const char* con_spec) {
  for (int i = 0; i < to->projections.size; ++i) {
    Projection* p = to->projections.FastEl(i);
    if (p->from.ptr() == from && p->con_spec.SPtr() && p->con_spec.SPtr()->name == con_spec) return true;
  }
  return false;
}

}  // namespace

TEST_F(TdFix, WizardMakesTheCircuitInOrderWithItsSpecsAndPanel) {
  NewNet("net");
  Layer* in = AddLayer("Input", 4, Layer::INPUT);
  Layer* hid = AddLayer("Hidden", 6, Layer::HIDDEN);
  Layer* out = AddLayer("Output", 3, Layer::TARGET);
  {
    // the checks repair the new specs (TD unit ranges, ExtRew's unit average): said as
    // warnings, no error, so a batch run of the wizard does not fail
    taMsgCapture cap;
    ASSERT_TRUE(wiz->TD(net)) << cap.Last();
    EXPECT_EQ(cap.errors(), 0) << cap.Last(2);
    EXPECT_TRUE(cap.Contains("requires UnitSpec act_range.max = 2, min = -2, I just set it for you in spec:"));
    EXPECT_GT(cap.warnings(), 0);
  }
  std::vector<std::string> order;
  for (int i = 0; i < net->layers.size; ++i) order.push_back(net->layers.FastEl(i)->name.str());
  EXPECT_EQ(order, (std::vector<std::string>{"RewTarg", "ExtRew", "TDRewPred", "TDRewInteg", "TD", "Hidden", "Input",
                                             "Output"}));
  EXPECT_EQ(Lay("ExtRew")->units.leaves, 12);
  EXPECT_EQ(Lay("TDRewPred")->units.leaves, 22);
  EXPECT_EQ(Lay("TD")->units.leaves, 1);
  for (Layer* l : {in, hid, out}) {
    EXPECT_TRUE(Receives(Lay("TDRewPred"), l, "TDRewPredCons")) << l->name;
    EXPECT_TRUE(l->units.Leaf(0)->InheritsFrom(LeabraTdUnit::StatTypeDef())) << l->name;
    EXPECT_TRUE(l->GetUnitSpec()->InheritsFrom(LeabraTdUnitSpec::StatTypeDef())) << l->name;
  }
  EXPECT_TRUE(Receives(Lay("ExtRew"), out, "MarkerCons"));
  EXPECT_FALSE(Receives(Lay("ExtRew"), hid, "MarkerCons"));
  EXPECT_EQ(Spec<ExtRewLayerSpec>("ExtRewLayer")->rew_type, ExtRewLayerSpec::OUT_ERR_REW);
  EXPECT_EQ(Spec<ExtRewLayerSpec>("ExtRewLayer")->unit_range.max, 1.5f);
  EXPECT_EQ(Spec<TDRewPredLayerSpec>("TDRewPredLayer")->unit_range.min, -0.5f);
  EXPECT_EQ(Spec<OneToOnePrjnSpec>("OneToOne")->send_start, 1);
  // the TD value reaches the second unit of the prediction layer, which reads it
  EXPECT_GT(Lay("TDRewPred")->units.Leaf(1)->recv.FindFrom(Lay("TD"))->size, 0);
  // every entry of the panel names a member that exists
  ControlPanel* cp = prj->FindMakeControlPanel("TD");
  ASSERT_EQ(cp->mbrs.size, 4);
  for (int i = 0; i < cp->mbrs.size; ++i) EXPECT_NE(cp->mbrs.FastEl(i)->GetMemberDef(), nullptr) << i;

  // a second run with a new layer: nothing new into the prediction layer, nothing moved
  Layer* extra = AddLayer("Extra", 2, Layer::HIDDEN);
  const int n_rp = Lay("TDRewPred")->projections.size;
  const int y = Lay("TDRewPred")->pos.y;
  ASSERT_TRUE(wiz->TD(net));
  EXPECT_FALSE(Receives(Lay("TDRewPred"), extra, "TDRewPredCons"));
  EXPECT_EQ(Lay("TDRewPred")->projections.size, n_rp);
  EXPECT_EQ(Lay("TDRewPred")->pos.y, y);
  EXPECT_EQ(cp->mbrs.size, 4);
}

TEST_F(TdFix, GatingLayersGetTdUnitsButKeepTheirUnitSpecsAndStayOutOfTd) {
  NewNet("net");
  Layer* in = AddLayer("Input", 4, Layer::INPUT);
  Layer* mx = AddLayer("Matrix", 4, Layer::HIDDEN);
  auto* ms = static_cast<LeabraLayerSpec*>(net->FindMakeSpec("MatrixLayer", MatrixLayerSpec::StatTypeDef()));
  auto* mus = static_cast<UnitSpec*>(net->FindMakeSpec("MatrixUnits", LeabraUnitSpec::StatTypeDef()));
  static_cast<LeabraLayer*>(mx)->SetLayerSpec(ms);
  mx->SetUnitSpec(mus);
  EXPECT_TRUE(wiz->TD(net, false, true));
  EXPECT_TRUE(mx->units.Leaf(0)->InheritsFrom(LeabraTdUnit::StatTypeDef()));
  EXPECT_EQ(mx->GetUnitSpec()->GetTypeDef(), LeabraUnitSpec::StatTypeDef());
  EXPECT_FALSE(Receives(Lay("TDRewPred"), mx, "TDRewPredCons"));
  EXPECT_FALSE(Receives(mx, Lay("TD"), "MarkerCons"));
  EXPECT_TRUE(Receives(Lay("TDRewPred"), in, "TDRewPredCons"));
  EXPECT_TRUE(Receives(in, Lay("TD"), "MarkerCons"));
}

TEST_F(TdFix, BioLabelsAndNetworksWithoutOutputs) {
  NewNet("net");
  AddLayer("Input", 4, Layer::INPUT);
  ASSERT_TRUE(wiz->TD(net, true, true));
  for (const char* nm : {"ABL", "NAc", "VTA"}) EXPECT_NE(Lay(nm), nullptr) << nm;
  EXPECT_EQ(Lay("TDRewPred"), nullptr);
  EXPECT_EQ(Spec<ExtRewLayerSpec>("ExtRewLayer")->rew_type, ExtRewLayerSpec::EXT_REW);
  EXPECT_EQ(Lay("ExtRew")->projections.size, 1);   // RewTarg only
  EXPECT_TRUE(Receives(Lay("Input"), Lay("VTA"), "MarkerCons"));   // td_mod_all
}

TEST_F(TdFix, IntegrationShowsPredictionThenDiscountedPredictionWithReward) {
  PavlovNet();
  LeabraLayer* rp = Lay("TDRewPred");
  LeabraLayer* er = Lay("ExtRew");
  LeabraLayer* ri = Lay("TDRewInteg");
  auto* is = Spec<TDRewIntegLayerSpec>("TDRewIntegLayer");
  struct Case {
    int phase;
    float rp, r;
    bool max_r_v;
    float want;
  };
  const std::vector<Case> cases = {
      {0, 0.6f, 1.0f, false, 0.6f},              // minus: the prediction, undiscounted, no reward
      {1, 0.0f, 1.0f, false, 1.0f},              // reward 1 after V = 0
      {1, 1.2f, 1.0f, false, 0.8f * 1.2f + 1.0f},
      {1, 1.2f, 1.0f, true, 1.0f},               // max of 0.96 and 1
  };
  for (const Case& c : cases) {
    is->rew_integ.max_r_v = c.max_r_v;
    net->phase_no = c.phase;
    First(rp)->act_eq = c.rp;
    First(er)->act_eq = c.r;
    is->Compute_ApplyInhib(ri, net);
    EXPECT_FLOAT_EQ(First(ri)->ext, c.want) << c.phase << " " << c.rp << " " << c.max_r_v;
    EXPECT_FLOAT_EQ(First(ri)->act_eq, c.want);
    EXPECT_TRUE(ri->hard_clamped);
  }
}

TEST_F(TdFix, TdErrorReachesThePredictionLayerWhichLearnsTowardIt) {
  PavlovNet();
  LeabraLayer* rp = Lay("TDRewPred");
  LeabraLayer* ri = Lay("TDRewInteg");
  LeabraLayer* td = Lay("TD");
  auto* ts = Spec<TdLayerSpec>("TdLayer");
  First(ri)->act_m = 0.0f;
  First(ri)->act_eq = 1.0f;
  net->phase_no = 1;
  ts->Compute_CycleStats(td, net);
  EXPECT_FLOAT_EQ(td->dav, 1.0f);
  EXPECT_FLOAT_EQ(First(td)->act, 1.0f);
  EXPECT_FLOAT_EQ(static_cast<LeabraUnit*>(rp->units.Leaf(1))->dav, 1.0f);
  // the end of the trial: V(t) = 0 plus td 1 is the prediction layer's learning target
  First(rp)->act_m = 0.0f;
  static_cast<LeabraUnit*>(rp->units.Leaf(5))->act_eq = 0.7f;
  Spec<TDRewPredLayerSpec>("TDRewPredLayer")->Compute_TdPlusPhase(rp, net);
  EXPECT_FLOAT_EQ(First(rp)->act_p, 1.0f);
  EXPECT_FLOAT_EQ(static_cast<LeabraUnit*>(rp->units.Leaf(5))->misc_1, 0.7f);   // saved for the next minus phase
}

TEST_F(TdFix, ChecksRepairWhatTheyCanAndRefuseWhatCannotRun) {
  PavlovNet();
  LeabraLayer* rp = Lay("TDRewPred");
  LeabraLayer* ri = Lay("TDRewInteg");
  LeabraLayer* td = Lay("TD");
  auto* ts = Spec<TdLayerSpec>("TdLayer");
  auto* tu = Spec<LeabraTdUnitSpec>("TdUnits");
  tu->act_range.Set(-1.0f, 1.0f);
  {
    taMsgCapture cap;
    EXPECT_TRUE(ts->CheckConfig_Layer(td, false));
    EXPECT_TRUE(cap.Contains("requires UnitSpec act_range.max = 2, min = -2")) << cap.Last();
  }
  EXPECT_EQ(tu->act_range.min, -2.0f);
  auto* pc = Spec<TDRewPredConSpec>("TDRewPredCons");
  pc->wt_limits.sym = true;
  {
    taMsgCapture cap;
    EXPECT_TRUE(Spec<TDRewPredLayerSpec>("TDRewPredLayer")->CheckConfig_Layer(rp, false));
    EXPECT_TRUE(cap.Contains("wt_limits.sym=false")) << cap.Last();
  }
  EXPECT_FALSE(pc->wt_limits.sym);
  // the prediction reaching the integration layer through an ordinary connection spec would
  // read 0 at run time: the check fails
  Projection* p = ri->projections.FastEl(0);
  ASSERT_EQ(p->from.ptr(), rp);
  p->SetConSpec(Spec<LeabraConSpec>("LearnCons"));
  net->Build();
  taMsgCapture cap;
  EXPECT_FALSE(Spec<TDRewIntegLayerSpec>("TDRewIntegLayer")->CheckConfig_Layer(ri, false));
  EXPECT_TRUE(cap.Contains("MarkerConSpec")) << cap.Last();
}

TEST_F(TdFix, WizardReportsAFailedFinalCheckAsFailure) {
  PavlovNet();
  // a layer below a layer group is not one the wizard converts: TD cannot send to its units
  Layer_Group* sub = net->FindMakeLayerGroup("Sub");
  ASSERT_NE(sub, nullptr);
  Layer* deep = sub->New(1, LeabraLayer::StatTypeDef());
  deep->SetName("Deep");
  deep->SetLayerUnitGeom(2, 1);
  net->FindMakePrjn(deep, Lay("TD"), Spec<FullPrjnSpec>("FullPrjn"), Spec<MarkerConSpec>("MarkerCons"));
  taMsgCapture cap;
  EXPECT_FALSE(wiz->TD(net));
  EXPECT_TRUE(cap.Contains("all layers I send to must have LeabraTdUnits!")) << cap.Last();
}

// The no-reward value (0.5) is the external reward of every other step, so the values carry a
// baseline; the shift is measured against the steps between stimulus and reward.
TEST_F(TdFix, PavlovianDopamineMovesFromTheRewardToTheStimulus) {
  constexpr int kEpisodes = 30, kR = TdWizFixture::kSteps, kS = 1;
  std::vector<float> res[2];
  std::vector<float> first, last;
  for (int k = 0; k < 2; ++k) {
    PavlovNet(k == 0 ? 1 : 4);
    for (int e = 0; e < kEpisodes; ++e) {
      const std::vector<float> td = Episode();
      if (e == 0) first = td;
      last = td;
      res[k].insert(res[k].end(), td.begin(), td.end());
    }
  }
  const float mid_first = first[2], mid_last = last[2];
  // at first the reward is the surprise and the stimulus predicts nothing
  EXPECT_GT(first[kR] - mid_first, 0.4f);
  EXPECT_LT(std::fabs(first[kS] - mid_first), 0.05f);
  // after training the reward is predicted and the stimulus onset carries the dopamine
  EXPECT_LT(last[kR] - mid_last, 0.1f * (first[kR] - mid_first));
  EXPECT_GT(last[kS] - mid_last, 0.4f);
  for (int i = 0; i <= kR; ++i)
    if (i != kS) { EXPECT_GT(last[kS], last[i] + 0.4f) << "step " << i; }
  ASSERT_EQ(res[0].size(), res[1].size());
  EXPECT_EQ(std::memcmp(res[0].data(), res[1].data(), res[0].size() * sizeof(float)), 0);
}

TEST_F(TdFix, TdCheckRepairsAnEmptyOneToOneButFailsUntilRebuilt) {
  PavlovNet();
  LeabraLayer* td = Lay("TD");
  LeabraLayer* ri = Lay("TDRewInteg");
  auto* o2o = Spec<OneToOnePrjnSpec>("OneToOne");
  o2o->send_start = 0;
  Unit* u = td->units.Leaf(0);
  RecvCons* cg = u->recv.FindFrom(ri);
  ASSERT_NE(cg, nullptr);
  while (cg->size > 0) cg->RemoveConIdx(0, u, net);
  taMsgCapture cap;
  EXPECT_FALSE(Spec<TdLayerSpec>("TdLayer")->CheckConfig_Layer(td, false));
  EXPECT_TRUE(cap.Contains("you will have to re-build the network")) << cap.Last();
  EXPECT_EQ(o2o->send_start, 1);
  net->Build();
  EXPECT_TRUE(Spec<TdLayerSpec>("TdLayer")->CheckConfig_Layer(td, false)) << cap.Last();
}

TEST(RewardTdLayer, TdReadsTheIntegrationLayerThroughItsUnitGroups) {
  RewardNet f;
  LeabraLayer* ri = f.AddLayer("Integ", 3);
  ri->SetNUnitGroups(2);
  ri->virt_groups = false;
  ri->SetLayerSpec(f.NewSpec<TDRewIntegLayerSpec>());
  LeabraLayer* td = f.AddLayer("TD", 1);
  auto* ts = f.NewSpec<TdLayerSpec>();
  td->SetLayerSpec(ts);
  f.AddMarker(td, ri);
  f.BuildAll();
  ASSERT_EQ(ri->units.size, 0);   // the units live in the sub-groups only
  LeabraUnit* first = static_cast<LeabraUnit*>(ri->units.Leaf(0));
  first->act_eq = 0.4f;
  first->act_m = 0.1f;
  ts->Compute_Td(td, f.net);
  EXPECT_FLOAT_EQ(td->dav, 0.3f);
  EXPECT_FLOAT_EQ(static_cast<LeabraUnit*>(td->units.Leaf(0))->act_eq, 0.3f);
}

// Through whole trials on wizard-built networks: the output's error after the minus phase is
// the reward of the plus phase, and a clamped dopamine layer's value is the reward under DA_REW.
TEST_F(TdFix, RewardFromOutputErrorsAndFromDopamineInWholeTrials) {
  NewNet("net");
  Layer* in = AddLayer("Input", 4, Layer::INPUT);
  Layer* out = AddLayer("Output", 4, Layer::TARGET);
  net->FindMakePrjn(out, in);
  ASSERT_TRUE(wiz->TD(net));
  MTRnd::GetRnd()->seed(3);
  net->Init_Weights();
  Layer* targ = Lay("RewTarg");
  for (float rt : {1.0f, 0.0f}) {
    for (Layer* l : {in, out, targ}) l->Init_InputData(net);
    RewardNet::SetInput(in, {1, 0, 0, 0});
    RewardNet::SetTarget(out, {0, 0, 1, 0});
    RewardNet::SetInput(targ, {rt});
    float err = -1.0f;
    RewardNet::RunTrial(net, [&](int p, int c) {
      if (p == 0 && c == RewardNet::kEnd) {
        net->Compute_TrialStats();   // as the trial program does after the minus phase
        err = static_cast<LeabraLayer*>(out)->norm_err;
      }
    });
    if (rt == 0.0f) {
      EXPECT_FALSE(net->ext_rew_avail);   // RewTarg off: output errors do not count
      continue;
    }
    ASSERT_GE(err, 0.0f);
    EXPECT_TRUE(net->ext_rew_avail);
    EXPECT_EQ(net->ext_rew, err > 0.0f ? 0.0f : 1.0f) << err;
  }

  // DA_REW: a clamped dopamine layer before ExtRew writes the reward into its value unit
  auto* es = Spec<ExtRewLayerSpec>("ExtRewLayer");
  es->rew_type = ExtRewLayerSpec::DA_REW;
  Layer* da = net->FindMakeLayer("DA");
  da->layer_type = Layer::INPUT;
  da->SetNUnits(1);
  da->SetUnitType(LeabraTdUnit::StatTypeDef());   // the network's unit spec is a TD unit spec now
  net->layers.MoveIdx(net->layers.FindEl(da), 0);
  auto* ds = static_cast<ClampDaLayerSpec*>(net->FindMakeSpec("ClampDa", ClampDaLayerSpec::StatTypeDef()));
  static_cast<LeabraLayer*>(da)->SetLayerSpec(ds);
  net->FindMakePrjn(Lay("ExtRew"), da, Spec<FullPrjnSpec>("FullPrjn"), Spec<MarkerConSpec>("MarkerCons"));
  net->Build();
  {
    taMsgCapture cap;
    EXPECT_TRUE(es->CheckConfig_Layer(Lay("ExtRew"), false)) << cap.Last();
  }
  for (float v : {0.8f, 0.3f}) {
    da->Init_InputData(net);
    RewardNet::SetInput(da, {v});
    RewardNet::RunTrial(net, nullptr);
    EXPECT_TRUE(net->ext_rew_avail);
    EXPECT_FLOAT_EQ(net->ext_rew, v);
  }
}

TEST_F(TdFix, PredictionLearnsNothingUnderAThreePhaseOrder) {
  PavlovNet();
  net->phase_order = LeabraNetwork::MINUS_PLUS_NOTHING;
  net->UpdateAfterEdit();
  LeabraLayer* rp = Lay("TDRewPred");
  auto weights = [&] {
    std::vector<float> w;
    FOREACH_LEAF(Unit, u, rp->units) {
      RecvCons* cg = u->recv.FindFrom(Lay("Input"));
      for (int i = 0; cg && i < cg->size; ++i) w.push_back(cg->Cn(i, BaseCons::WT, net));
    }
    return w;
  };
  const std::vector<float> w0 = weights();
  ASSERT_FALSE(w0.empty());
  Episode();
  EXPECT_EQ(weights(), w0);
  net->phase_order = LeabraNetwork::MINUS_PLUS;
  net->UpdateAfterEdit();
  Episode();
  EXPECT_NE(weights(), w0);
}

TEST_F(TdFix, WithoutANetworkTheWizardMakesTheStandardOneFirst) {
  taMsgCapture cap;
  ASSERT_TRUE(wiz->TD(nullptr)) << cap.Last();
  ASSERT_EQ(prj->networks.leaves, 1);
  net = static_cast<LeabraNetwork*>(prj->networks.Leaf(0));
  EXPECT_NE(Lay("TD"), nullptr);
  EXPECT_NE(Lay("Input"), nullptr);   // the standard network's layers
  EXPECT_GT(net->n_units, 0);
}

// A reopened TD project has its unit types, specs, weights and traces back. Activation state
// that is not saved (the last prediction in misc_1, hysteresis currents) settles again over the
// first episode; after it the circuit behaves as trained.
TEST_F(TdFix, TrainedTdProjectReopensWithItsTypesWeightsAndLearnedPrediction) {
  PavlovNet();
  for (int e = 0; e < 10; ++e) Episode();
  net->flags = (Network::NetFlags)(net->flags | Network::SAVE_UNITS);
  std::ostringstream os;
  ASSERT_TRUE(DumpFile::Save(os, prj));
  auto* np = static_cast<LeabraProject*>(root->projects.New(1, LeabraProject::StatTypeDef()));
  {
    taMsgCapture cap;
    ASSERT_TRUE(DumpFile::LoadText(taString(os.str().c_str()), np, "td.proj"));
    EXPECT_EQ(cap.errors(), 0) << cap.Last();   // the layers' TD unit type came back
  }
  auto learned = [](LeabraNetwork* n) {
    std::vector<float> v;
    Layer* rp = n->layers.FindLeafName("TDRewPred");
    Layer* in = n->layers.FindLeafName("Input");
    for (int i = 0; i < rp->units.leaves; ++i) {
      RecvCons* cg = rp->units.Leaf(i)->recv.FindFrom(in);
      for (int c = 0; cg && c < cg->size; ++c) v.push_back(cg->Cn(c, BaseCons::WT, n));
    }
    for (int i = 0; i < in->units.leaves; ++i) v.push_back(static_cast<LeabraTdUnit*>(in->units.Leaf(i))->trace);
    return v;
  };
  const std::vector<float> want = learned(net);
  net = static_cast<LeabraNetwork*>(np->networks.Leaf(0));
  EXPECT_TRUE(Lay("TDRewPred")->units.Leaf(0)->InheritsFrom(LeabraTdUnit::StatTypeDef()));
  EXPECT_TRUE(Lay("Input")->GetUnitSpec()->InheritsFrom(LeabraTdUnitSpec::StatTypeDef()));
  EXPECT_EQ(Spec<ExtRewLayerSpec>("ExtRewLayer")->rew_type, ExtRewLayerSpec::EXT_REW);
  EXPECT_EQ(learned(net), want);
  net->train_mode = Network::TEST;   // no learning, with the plus phase that shows td
  net->no_plus_test = false;
  Episode();
  const std::vector<float> td = Episode();
  for (int i = 0; i <= kSteps; ++i)
    if (i != 1) { EXPECT_GT(td[1], td[i] + 0.4f) << "step " << i; }
}

TEST_F(TdFix, WithoutANetworkTheWizardLeavesTheProjectsOtherNetworksAlone) {
  NewNet("mine");
  for (const char* nm : {"A", "B", "C", "D", "E"}) AddLayer(nm, 2, Layer::HIDDEN);
  LeabraNetwork* mine = net;
  taMsgCapture cap;
  ASSERT_TRUE(wiz->TD(nullptr)) << cap.Last();
  ASSERT_EQ(prj->networks.leaves, 2);
  EXPECT_EQ(mine->layers.leaves, 5);
  EXPECT_EQ(mine->layers.FindLeafName("TD"), nullptr);
  net = static_cast<LeabraNetwork*>(prj->networks.Leaf(1));
  EXPECT_NE(Lay("TD"), nullptr);
  EXPECT_NE(Lay("Input"), nullptr);   // the standard layers went into the new network
}

// Scripts can pass null for any object argument: every layer step of the TD and external-reward
// specs refuses it with an error instead of dereferencing it. Each spec's help is a button of it.
TEST_F(TdFix, ScriptCallsWithNullObjectsAreRefusedAndEachSpecHasItsHelp) {
  PavlovNet();
  for (BaseSpec* spec : {static_cast<BaseSpec*>(Spec<ExtRewLayerSpec>("ExtRewLayer")),
                         static_cast<BaseSpec*>(Spec<TDRewPredLayerSpec>("TDRewPredLayer")),
                         static_cast<BaseSpec*>(Spec<TDRewIntegLayerSpec>("TDRewIntegLayer")),
                         static_cast<BaseSpec*>(Spec<TdLayerSpec>("TdLayer"))}) {
    const TypeDef* td = spec->GetTypeDef();
    {
      MethodDef* help = td->FindMethodName("HelpConfig");
      ASSERT_NE(help, nullptr) << td->name;
      taMsgCapture cap;
      help->Call(spec, std::vector<Variant>{});
      ASSERT_FALSE(cap.questions.empty()) << td->name;
      EXPECT_TRUE(cap.questions[0].contains(td->name + " Computation")) << cap.questions[0];
    }
    ExpectNullScriptCallsRefused(spec);
  }
}

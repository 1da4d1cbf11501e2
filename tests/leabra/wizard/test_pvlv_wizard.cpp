// The PVLV circuit made by the wizard: its layers, specs and projections, its checks and
// argument errors, and the network learning a conditioning task.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BaseSpec_Group.h"
#include "ControlPanel.h"
#include "LeabraConSpec.h"
#include "DumpFile.h"
#include "LVMiscSpec.h"
#include "LVeLayerSpec.h"
#include "PVLVDaLayerSpec.h"
#include "PVMiscSpec.h"
#include <sstream>
#include "LeabraUnitSpec.h"
#include "OneToOnePrjnSpec.h"
#include "ScalarValLayerSpec.h"
#include "ExtRewLayerSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraUnit.h"
#include "LeabraWizard.h"
#include "MTRnd.h"
#include "Projection.h"
#include "taMsgSink.h"
#include "wizard_fixture.h"

namespace {

// Adds lookup of a spec by name in the current network. The tests cast its result with static_cast
// and dereference it unchecked, so a spec the wizard did not make ends in a crash rather than a
// failed expectation.
struct PVLVWiz : LeabraWizardFixture {
  BaseSpec* Spec(const char* nm) { return net->specs.FindSpecName(nm); }
};

// a conditioning task on a wizard-made network: stimulus A is always followed by reward one
// step later, B never. Each episode: a background unit with time unit 0, the stimulus with
// time unit 1, the stimulus with time unit 2 (the reward, for A, in its plus phase).
struct Conditioning : PVLVWiz {
  // Make sets both pointers, and Trial clamps through them while it finds PVe by name in net.
  // Whoever points net at another network must repoint these two as well, or the input goes to the
  // old one.
  LeabraLayer *stim = nullptr, *time = nullptr;
  // Has to run before Run or Trial. The ASSERT inside only leaves Make, not the calling test, so
  // after a failed wizard run the test would go on with an unbuilt network.
  void Make(int n_threads) {
    NewNet("net");
    stim = static_cast<LeabraLayer*>(AddLayer("Stim", 3, Layer::INPUT));
    time = static_cast<LeabraLayer*>(AddLayer("Time", 3, Layer::INPUT));
    taMsgCapture quiet_build;
    ASSERT_TRUE(wiz->PVLV(net));
    // reward detection learns from timing alone
    net->RemovePrjn(L("PVr"), stim);
    // The thread settings go in before the build. The layers here hold only a few units, so both
    // thresholds are put at their low end for the run with four threads.
    net->threads.n_threads = n_threads;
    net->threads.min_units = 1;
    net->threads.compute_thr = 0.0f;
    net->cycle_max = 30;
    BuildNet();
    // The seed comes directly before Init_Weights, so each instance starts from the same random
    // draws; the comparison of thread counts depends on it.
    MTRnd::GetRnd()->seed(11);
    net->Init_Weights();
    net->Init_Acts();
    net->train_mode = Network::TRAIN;
  }
  // An empty v means no input at all: the flags are cleared and ext is zeroed. Otherwise v needs
  // at least one value per unit, since v[i] is not bounds-checked; the callers pass 3 values for
  // layers of 3 units.
  static void Clamp(LeabraLayer* lay, std::vector<float> v) {
    lay->ext_flag = v.empty() ? Unit::NO_EXTERNAL : Unit::EXT;
    for (int i = 0; i < lay->units.leaves; ++i) {
      Unit* u = lay->units.Leaf(i);
      u->ext = v.empty() ? 0.0f : v[i];
      u->ext_flag = lay->ext_flag;
    }
  }
  // one trial; returns the dopamine at the end of the minus and of the plus phase
  std::pair<float, float> Trial(int s, int t, bool reward) {
    LeabraLayer* pve = L("PVe");
    // PVe is reset along with the two inputs, because a reward set in the previous trial would
    // otherwise still be there in an unrewarded one.
    for (LeabraLayer* l : {stim, time, pve}) l->Init_InputData(net);
    std::vector<float> sv(3, 0.0f), tv(3, 0.0f);
    if (s >= 0) sv[s] = 1.0f;
    if (t >= 0) tv[t] = 1.0f;
    Clamp(stim, s >= 0 ? sv : std::vector<float>());
    Clamp(time, t >= 0 ? tv : std::vector<float>());
    if (reward) {
      // The reward is a target on the first PVe unit only. In an unrewarded trial PVe is left as
      // Init_InputData made it, with no explicit zero reward given.
      pve->ext_flag = Unit::TARG;
      Unit* u0 = pve->units.Leaf(0);
      u0->targ = u0->ext = 1.0f;
      u0->ext_flag = Unit::TARG;
    }
    float da[2] = {0.0f, 0.0f};
    net->Trial_Init();
    // The loop stands in for the trial process: it counts phases and cycles itself, and runs the
    // full cycle_max cycles of every phase, with no early stop on settling.
    while (net->phase_no < net->phase_max) {
      net->Settle_Init();
      for (int c = 0; c < net->cycle_max; ++c) {
        net->cycle = c;
        net->Cycle_Run();
      }
      net->Settle_Final();
      // Read after Settle_Final and before phase_no moves on, so the index is the phase just
      // settled: 0 for minus, 1 for plus. The test on phase_no keeps any further phase from
      // writing past da[1].
      if (net->phase_no < 2) da[net->phase_no] = net->pvlv_dav;
      net->phase_no = net->phase_no + 1;
      net->Trial_UpdatePhase();
    }
    net->Trial_Final();
    // Every trial learns, the background one included, so the order and number of calls to Trial
    // shape the weights that later trials see.
    net->Compute_Weights();
    return {da[0], da[1]};
  }
  // stim_da is the minus-phase dopamine of the stimulus step, and rew_da the plus-phase dopamine
  // of the step after it, where a reward would arrive.
  struct Episode {
    float stim_da, rew_da;
  };
  // s is the stimulus unit: 0 for A, 1 for B; unit 2 serves as the background. The three trials
  // must stay in this order, since each one works on the state left by the one before. Run(0,
  // true) gives (2, 0), (0, 1) and then (0, 2) with reward.
  Episode Run(int s, bool reward) {
    Trial(2, 0, false);
    const float stim_da = Trial(s, 1, false).first;
    const float rew_da = Trial(s, 2, reward).second;
    return {stim_da, rew_da};
  }
};

}  // namespace

TEST_F(PVLVWiz, BuildsTheLayersSpecsAndProjectionsOnceByName) {
  NewNet("net");
  AddLayer("Stim", 3, Layer::INPUT);
  AddLayer("Hidden", 4, Layer::HIDDEN);
  AddLayer("Target", 2, Layer::TARGET);   // neither In nor Out: an input
  taMsgCapture cap;
  ASSERT_TRUE(wiz->PVLV(net));
  // the checks repair the new unit specs: said as warnings, no error, so a batch run of the
  // wizard does not fail
  EXPECT_EQ(cap.errors(), 0) << cap.Last(2);
  EXPECT_TRUE(cap.Contains("requires UnitSpec act.avg_dt = 0, I just set it for you in spec:"));
  // This call makes the group if it is missing, so a non-null result proves little; the names
  // checked below, in their order, show that the wizard filled it.
  Layer_Group* gp = net->FindMakeLayerGroup("PVLV");
  ASSERT_NE(gp, nullptr);
  const char* names[] = {"RewTarg", "PVe", "PVr", "PVi", "LVe", "NV", "VTA"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(gp->Leaf(i)->name, names[i]);
  // value layers sized for the localist code, single-unit VTA and RewTarg
  for (const char* nm : {"PVe", "PVr", "PVi", "LVe", "NV"}) EXPECT_EQ(L(nm)->units.leaves, 4) << nm;
  EXPECT_EQ(L("VTA")->units.leaves, 1);
  EXPECT_EQ(L("RewTarg")->layer_type, Layer::INPUT);
  EXPECT_EQ(L("LVe")->brain_area, ".*/.*/.*/.*/Amygdala Central Nucleus CNA");
  EXPECT_EQ(L("Stim")->pos.z, 2);
  // no output layer: rewards are given directly
  EXPECT_EQ(static_cast<ExtRewLayerSpec*>(Spec("PVeLayer"))->rew_type, ExtRewLayerSpec::EXT_REW);
  // the spec tree and its values
  EXPECT_EQ(Spec("PVrCons")->FindParent(), Spec("PViCons"));
  EXPECT_EQ(Spec("LViCons")->FindParent(), Spec("LVeCons"));
  EXPECT_EQ(Spec("VTALayer")->FindParent(), Spec("PvlvLayer"));
  EXPECT_FLOAT_EQ(static_cast<LeabraConSpec*>(Spec("PVrCons"))->lrate, 0.1f);
  EXPECT_FLOAT_EQ(static_cast<LeabraConSpec*>(Spec("NVCons"))->lrate, 0.0005f);
  EXPECT_FLOAT_EQ(static_cast<LeabraConSpec*>(Spec("LViCons"))->lrate, 0.001f);
  // An exact comparison that needs the cast: 0.1f widened to double is not equal to the double
  // 0.1.
  EXPECT_EQ(static_cast<LeabraConSpec*>(Spec("PViCons"))->rnd.mean, (double)0.1f);
  EXPECT_FALSE(static_cast<LeabraConSpec*>(Spec("BgBias"))->learn);
  auto* da_units = static_cast<LeabraUnitSpec*>(Spec("DaUnits"));
  EXPECT_EQ(da_units->act_range.min, -2.0f);
  EXPECT_EQ(da_units->clamp_range.max, 2.0f);
  EXPECT_EQ(static_cast<OneToOnePrjnSpec*>(Spec("VTAOneToOnePrjn"))->send_start, 1);
  EXPECT_FLOAT_EQ(static_cast<ScalarValLayerSpec*>(Spec("NVLayer"))->bias_val.val, 1.0f);
  EXPECT_EQ(static_cast<ScalarValLayerSpec*>(Spec("PViLayer"))->scalar.rep, ScalarValSpec::LOCALIST);
  // projections: the learning layers from the inputs (Target too), the VTA from the four
  auto from = [&](const char* to, const char* fm) {
    Layer* l = L(to);
    for (int i = 0; i < l->projections.size; ++i)
      if (l->projections.FastEl(i)->from.ptr() == net->FindLayer(fm)) return l->projections.FastEl(i);
    return (Projection*)nullptr;
  };
  for (const char* to : {"PVr", "PVi", "LVe", "NV"}) {
    EXPECT_NE(from(to, "Stim"), nullptr) << to;
    EXPECT_NE(from(to, "Target"), nullptr) << to;
    EXPECT_EQ(from(to, "Hidden"), nullptr) << to;
  }
  for (const char* fm : {"PVi", "LVe", "PVr", "NV"}) EXPECT_NE(from("VTA", fm), nullptr) << fm;
  EXPECT_EQ(from("PVr", "Stim")->GetConSpec(), Spec("PVrCons"));
  EXPECT_EQ(from("Hidden", "VTA"), nullptr);   // no da_mod_all
  // The panel too would be made if missing, so the count of its members is the real check.
  ControlPanel* cp = prj->FindMakeControlPanel("PVLV");
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->mbrs.size, 10);

  // a second run finds everything again
  const int n_layers = net->layers.leaves, n_specs = net->specs.leaves;
  int n_prjns = 0;
  FOREACH_LEAF(Layer, l, net->layers) n_prjns += l->projections.size;
  // A value no wizard run sets: finding 0.1 again after the second run shows that existing specs
  // get their values rewritten, so a user's change to them is lost.
  static_cast<LeabraConSpec*>(Spec("PVrCons"))->lrate = 0.7f;
  ASSERT_TRUE(wiz->PVLV(net));
  int n_prjns2 = 0;
  FOREACH_LEAF(Layer, l2, net->layers) n_prjns2 += l2->projections.size;
  EXPECT_EQ(net->layers.leaves, n_layers);
  EXPECT_EQ(net->specs.leaves, n_specs);
  EXPECT_EQ(n_prjns2, n_prjns);
  EXPECT_FLOAT_EQ(static_cast<LeabraConSpec*>(Spec("PVrCons"))->lrate, 0.1f);   // values re-applied
}

TEST_F(PVLVWiz, OutputLayersFeedTheRewardAndDaLayerBecomesVTA) {
  NewNet("net");
  AddLayer("Input", 3, Layer::INPUT);
  AddLayer("Output", 3, Layer::TARGET);
  AddLayer("InOut", 3, Layer::OUTPUT);   // "In" is tested first: an input
  // The group and its DA layer exist before the wizard runs, so that it has something to rename.
  // The da pointer is kept to show that the same layer object becomes VTA.
  Layer_Group* gp = net->FindMakeLayerGroup("PVLV");
  Layer* da = gp->FindMakeLayer("DA");
  taMsgCapture cap;
  ASSERT_TRUE(wiz->PVLV(net, true));
  EXPECT_EQ(da->name, "VTA");
  EXPECT_EQ(net->FindLayer("DA"), nullptr);
  EXPECT_EQ(static_cast<ExtRewLayerSpec*>(Spec("PVeLayer"))->rew_type, ExtRewLayerSpec::OUT_ERR_REW);
  auto n_from = [&](const char* to, const char* fm) {
    int n = 0;
    Layer* l = L(to);
    for (int i = 0; i < l->projections.size; ++i) n += l->projections.FastEl(i)->from.ptr() == net->FindLayer(fm);
    return n;
  };
  EXPECT_EQ(n_from("PVe", "Output"), 1);
  EXPECT_EQ(n_from("PVe", "InOut"), 0);
  EXPECT_EQ(n_from("PVr", "InOut"), 1);
  EXPECT_EQ(n_from("PVr", "Output"), 0);
  // The second argument of PVLV is true here, so VTA also projects to the input and output layers;
  // the test above, without it, finds no such projection into Hidden.
  EXPECT_EQ(n_from("Input", "VTA"), 1);   // da_mod_all
  EXPECT_EQ(n_from("Output", "VTA"), 1);
}

TEST_F(PVLVWiz, ConnectAndOutputOperationsCheckTheirArguments) {
  taMsgCapture cap;
  EXPECT_FALSE(wiz->PVLV_Specs(nullptr));
  EXPECT_TRUE(cap.Last().contains("network is NULL -- only makes sense to run on an existing network -- aborting!"));
  NewNet("net");
  Layer* in = AddLayer("Input", 2, Layer::INPUT);
  Layer* out = AddLayer("Output", 2, Layer::TARGET);
  EXPECT_FALSE(wiz->PVLV_ConnectLayer(net, nullptr));
  EXPECT_TRUE(cap.Last().contains("must specify a network and a sending layer!"));
  EXPECT_FALSE(wiz->PVLV_OutToPVe(net, nullptr));
  EXPECT_TRUE(cap.Last().contains("must specify a network and an output layer!"));
  // before the circuit exists: no full projection spec, no PVe layer
  EXPECT_FALSE(wiz->PVLV_ConnectLayer(net, static_cast<LeabraLayer*>(in)));
  EXPECT_TRUE(cap.Last().contains("fullprjn not found -- PVLV was not properly configured"));
  // This makes the specs but not the layers, which moves the next failure on from the missing
  // projection spec to the missing PVe layer.
  ASSERT_TRUE(wiz->PVLV_Specs(net));
  EXPECT_FALSE(wiz->PVLV_OutToPVe(net, static_cast<LeabraLayer*>(out)));
  EXPECT_TRUE(cap.Last().contains("no PVe layer"));

  ASSERT_TRUE(wiz->PVLV(net));
  LeabraLayer* extra = static_cast<LeabraLayer*>(AddLayer("Context", 2, Layer::HIDDEN));
  LeabraLayer* lvi = static_cast<LeabraLayer*>(AddLayer("LVi", 4, Layer::HIDDEN));
  // Disconnecting must clear LVi as well, so a projection is made by hand to have one there to
  // remove.
  net->FindMakePrjn(lvi, extra);
  auto has = [&](const char* to, Layer* fm) {
    Layer* l = L(to);
    for (int i = 0; i < l->projections.size; ++i)
      if (l->projections.FastEl(i)->from.ptr() == fm) return true;
    return false;
  };
  ASSERT_TRUE(wiz->PVLV_ConnectLayer(net, extra));
  for (const char* to : {"PVr", "PVi", "LVe", "NV"}) EXPECT_TRUE(has(to, extra)) << to;
  ASSERT_TRUE(wiz->PVLV_ConnectLayer(net, extra, true));
  for (const char* to : {"PVr", "PVi", "LVe", "NV", "LVi"}) EXPECT_FALSE(has(to, extra)) << to;
  ASSERT_TRUE(wiz->PVLV_OutToPVe(net, static_cast<LeabraLayer*>(out)));
  EXPECT_TRUE(has("PVe", out));
  ASSERT_TRUE(wiz->PVLV_OutToPVe(net, static_cast<LeabraLayer*>(out), true));
  EXPECT_FALSE(has("PVe", out));
  // a layer of another network is refused, not replaced by a layer of this one
  LeabraNetwork* mine = net;
  // The counts are taken before NewNet changes net, since L() looks in the current network.
  // Afterwards the layers are found through mine.
  const int n_pvr = L("PVr")->projections.size, n_pve = L("PVe")->projections.size;
  NewNet("other");
  auto* foreign = static_cast<LeabraLayer*>(AddLayer("Foreign", 2, Layer::OUTPUT));
  EXPECT_FALSE(wiz->PVLV_ConnectLayer(mine, foreign));
  EXPECT_TRUE(cap.Last().contains("is not in network")) << cap.Last();
  EXPECT_FALSE(wiz->PVLV_OutToPVe(mine, foreign));
  EXPECT_TRUE(cap.Last().contains("is not in network")) << cap.Last();
  EXPECT_EQ(mine->FindLayer("PVr")->projections.size, n_pvr);
  EXPECT_EQ(mine->FindLayer("PVe")->projections.size, n_pve);
}

TEST_F(PVLVWiz, FailedCheckMakesTheWizardReportFailure) {
  NewNet("net");
  Layer* in = AddLayer("Input", 2, Layer::INPUT);
  taMsgCapture cap;
  ASSERT_TRUE(wiz->PVLV(net));
  // a plain learning projection into PVr: its check fails, and so does the wizard
  net->FindMakePrjnAdd(L("PVr"), in, nullptr, static_cast<ConSpec*>(net->specs.New(1, LeabraConSpec::StatTypeDef())));
  // Drops the messages of the first, successful run, so the error found below can only come from
  // the second.
  cap.Clear();
  EXPECT_FALSE(wiz->PVLV(net));
  EXPECT_TRUE(cap.Contains("requires recv connections to be of type PVrConSpec"));
  // Passes either when no question was asked or when the last one asked was about the
  // configuration error.
  EXPECT_TRUE(cap.questions.empty() || cap.questions.back().contains("An error in the configuration has occurred"));
}

TEST_F(Conditioning, DopamineMovesFromTheRewardToTheRewardedStimulus) {
  Make(1);
  std::vector<Episode> a, b;
  for (int e = 0; e < 20; ++e) {
    a.push_back(Run(0, true));
    b.push_back(Run(1, false));
  }
  // the rewarded stimulus comes to excite: from nothing on the first episode to a clear burst
  EXPECT_NEAR(a.front().stim_da, 0.0f, 0.05f);
  EXPECT_GT(a.back().stim_da, 0.3f);
  // Only the first 8 episodes must rise steadily, with 0.001 of slack; after that only the final
  // level counts.
  for (int e = 1; e < 8; ++e) EXPECT_GE(a[e].stim_da, a[e - 1].stim_da - 1e-3f) << e;
  // the reward itself excites while unpredicted and stops once predicted
  EXPECT_GT(a.front().rew_da, 0.3f);
  EXPECT_LT(a.back().rew_da, 0.05f);
  for (int e = 1; e < 8; ++e) EXPECT_LE(a[e].rew_da, a[e - 1].rew_da + 1e-3f) << e;
  // the unrewarded stimulus stays at baseline; its missing reward soon costs nothing either
  for (const Episode& x : b) EXPECT_NEAR(x.stim_da, 0.0f, 0.05f);
  // Episodes 0 to 2 are left out, because B's missing reward may still show in dopamine while the
  // network is learning.
  for (int e = 3; e < 20; ++e) EXPECT_NEAR(b[e].rew_da, 0.0f, 0.05f) << e;
}

// A plain TEST, because it needs two separate fixtures in one body. The local struct defines
// TestBody only because gtest's class is abstract without it, and SetUp and TearDown are called by
// hand.
TEST(PVLVConditioning, SameDopamineAndWeightsForOneAndFourThreads) {
  auto run = [](int n_threads, std::vector<float>& das, std::vector<float>& wts) {
    struct Instance : Conditioning {
      void TestBody() override {}
    } c;
    c.SetUp();
    c.Make(n_threads);
    for (int e = 0; e < 8; ++e)
      for (int s = 0; s < 2; ++s) {
        Conditioning::Episode x = c.Run(s, s == 0);
        das.push_back(x.stim_da);
        das.push_back(x.rew_da);
      }
    // Entry 0 of units_flat holds no unit, so the walk starts at 1. Weights are gathered from the
    // sending side in build order, which makes the lists of two equally built networks comparable
    // item by item.
    for (int i = 1; i < c.net->units_flat.size; ++i) {
      Unit* u = c.net->units_flat.FastEl(i);
      for (int g = 0; g < u->send.size; ++g) {
        SendCons* sg = u->send.FastEl(g);
        for (int k = 0; k < sg->size; ++k) wts.push_back(sg->OwnCn(k, BaseCons::WT));
      }
      das.push_back(static_cast<LeabraUnit*>(u)->act_m);
    }
    c.TearDown();
  };
  std::vector<float> d1, w1, d4, w4;
  run(1, d1, w1);
  run(4, d4, w4);
  // The sizes must match before memcmp, which reads d1.size() floats from both buffers. The
  // comparison is by bits, so even a last-digit difference from summing in another order fails.
  ASSERT_EQ(d1.size(), d4.size());
  ASSERT_EQ(w1.size(), w4.size());
  // Two empty lists would compare equal and prove nothing.
  ASSERT_FALSE(w1.empty());
  EXPECT_EQ(std::memcmp(d1.data(), d4.data(), d1.size() * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(w1.data(), w4.data(), w1.size() * sizeof(float)), 0);
}

TEST_F(PVLVWiz, GatingCircuitBuildsItsPVLVFirst) {
  StdNet();
  taMsgCapture cap;
  // The test never calls PVLV itself, so the layers looked for below have to come out of this
  // call.
  ASSERT_TRUE(wiz->PBWM(net, 0, 2, 2, false, false, false)) << cap.Last();
  for (const char* nm : {"PVe", "PVr", "PVi", "LVe", "NV", "VTA"}) EXPECT_TRUE(L(nm)) << nm;
}

TEST_F(Conditioning, TrainedCircuitReopensAsItWasAndGoesOnTheSame) {
  Make(1);
  // Set before saving so that the units and their weights go into the file. The cast is needed
  // because or-ing two enum values gives an int.
  net->flags = (Network::NetFlags)(net->flags | Network::SAVE_UNITS);
  for (int e = 0; e < 4; ++e) {
    Run(0, true);
    Run(1, false);
  }
  auto weights = [](Network* n) {
    std::vector<float> w;
    for (int i = 1; i < n->units_flat.size; ++i) {
      Unit* u = n->units_flat.FastEl(i);
      for (int g = 0; g < u->send.size; ++g)
        for (int k = 0; k < u->send.FastEl(g)->size; ++k) w.push_back(u->send.FastEl(g)->OwnCn(k, BaseCons::WT));
    }
    return w;
  };
  const std::vector<float> w = weights(net);
  std::ostringstream os;
  ASSERT_TRUE(DumpFile::Save(os, prj));
  auto* np = static_cast<LeabraProject*>(root->projects.New(1, LeabraProject::StatTypeDef()));
  taMsgCapture cap;
  ASSERT_TRUE(DumpFile::LoadText(taString(os.str().c_str()), np, "pvlv.proj"));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  auto* n2 = dynamic_cast<LeabraNetwork*>(np->networks.Leaf(0));
  ASSERT_NE(n2, nullptr);
  ASSERT_GT(n2->n_units, 0);
  EXPECT_TRUE(n2->FindSpecName("VTALayer")->InheritsFrom(PVLVDaLayerSpec::StatTypeDef()));
  EXPECT_TRUE(n2->FindSpecName("LVeLayer")->InheritsFrom(LVeLayerSpec::StatTypeDef()));
  EXPECT_FLOAT_EQ(static_cast<LeabraConSpec*>(n2->FindSpecName("PVrCons"))->lrate, 0.1f);
  const std::vector<float> w2 = weights(n2);
  ASSERT_EQ(w2.size(), w.size());
  // Equal by bits, so the text format must write each float with enough digits to read back the
  // same value.
  EXPECT_EQ(std::memcmp(w2.data(), w.data(), w.size() * sizeof(float)), 0);
  // the reopened network takes the next episode exactly as the original does (the priors are
  // activation state, not saved: the episode's first step sets them afresh)
  const Episode a = Run(0, true);
  // The original has already run its episode, so the fixture can now be turned to the reopened
  // network: net, stim and time must change together for Run to work on it.
  net = n2;
  stim = static_cast<LeabraLayer*>(n2->FindLayer("Stim"));
  time = static_cast<LeabraLayer*>(n2->FindLayer("Time"));
  n2->train_mode = Network::TRAIN;
  const Episode b = Run(0, true);
  EXPECT_EQ(a.stim_da, b.stim_da);
  EXPECT_EQ(a.rew_da, b.rew_da);
}

TEST(PVLVParams, ProjectsFromBeforeTheGoalDrivenFormulationKeepTheOlderOne) {
  // Both settings are global and would leak into other tests, so they are saved here and put back
  // before the expectations.
  const bool was = taMisc::is_loading;
  const auto ver = taMisc::loading_version;
  taMisc::is_loading = true;
  taMisc::loading_version.Set(6, 3, 5);
  // The default of gd_pvlv is chosen in the constructor, so each object has to be created while
  // the version it stands for is set: 6.3.5 gives false, 6.3.6 gives true.
  PVMiscSpec old_pv;
  LVMiscSpec old_lv;
  taMisc::loading_version.Set(6, 3, 6);
  PVMiscSpec new_pv;
  taMisc::is_loading = was;
  taMisc::loading_version = ver;
  EXPECT_FALSE(old_pv.gd_pvlv);
  EXPECT_FALSE(old_lv.gd_pvlv);
  EXPECT_TRUE(new_pv.gd_pvlv);
  // Built after the loading state was restored, this one shows the default for a newly made spec.
  EXPECT_TRUE(PVMiscSpec().gd_pvlv);
}

TEST_F(PVLVWiz, WithoutANetworkTheStandardOneIsMadeFirst) {
  taMsgCapture cap;
  ASSERT_TRUE(wiz->PVLV(nullptr));
  ASSERT_GE(prj->networks.leaves, 1);
  // The wizard was given no network, so the fixture's net is pointed at the last one in the
  // project before L() is used.
  net = static_cast<LeabraNetwork*>(prj->networks.Leaf(prj->networks.leaves - 1));
  EXPECT_TRUE(L("VTA"));
  EXPECT_TRUE(L("PVe"));
}

TEST_F(Conditioning, NoveltyOfARepeatedInputFallsWhateverTheReward) {
  Make(1);
  // the novelty value at the end of each episode, with and without reward
  LeabraUnit* nv0 = static_cast<LeabraUnit*>(L("NV")->units.Leaf(0));
  std::vector<float> a, b;
  for (int e = 0; e < 12; ++e) {
    Run(0, true);
    // Read after the whole episode, so it is the activation from the last trial, the stimulus at
    // time 2. A and B are trained in turn, each with its own series.
    a.push_back(nv0->act_m);
    Run(1, false);
    b.push_back(nv0->act_m);
  }
  for (const auto* v : {&a, &b}) {
    // Both series must start above 0.9, lose more than 0.3 by the twelfth episode and fall
    // strictly over the first 8, here without slack.
    EXPECT_GT(v->front(), 0.9f);
    EXPECT_LT(v->back(), v->front() - 0.3f);
    for (size_t e = 1; e < 8; ++e) EXPECT_LT((*v)[e], (*v)[e - 1]) << e;
  }
}

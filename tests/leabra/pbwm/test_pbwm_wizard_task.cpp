// Store, ignore, recall on a network the wizard builds (PVLV, then the gating circuit, with the
// wizard's values): the network's own Input -> Hidden -> Output, the wizard's PFC stripes read by
// Hidden and Output, and a reward on every trial through PVe for a correct output (RewTarg on).
// An episode is a store trial (signal S with an item: output the item), two ignore trials
// (signal I with a distractor item: output that item), then a recall trial (signal R alone:
// output the stored item). Distractors are drawn from all items, independently of the stored
// one, so nothing but the store trial tells the stored item: a network that keeps nothing of it
// recalls at most one episode in n_items (chance). Trained, the network recalls far more often,
// and with gating switched off the same training stays at chance: what is recalled was gated
// into a PFC stripe and maintained there across the distractors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <sstream>

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraTrialRun.h"
#include "LeabraUnit.h"
#include "LeabraWizard.h"
#include "MTRnd.h"
#include "MatrixConSpec.h"
#include "MatrixLayerSpec.h"
#include "PBWMUnGpData.h"
#include "PVLVDaLayerSpec.h"
#include "SendCons.h"
#include "SNrThalLayerSpec.h"
#include "family_project_fixture.h"
#include "taMsgSink.h"

namespace {

enum { S = 0, I = 1, R = 2, ITEM0 = 3, N_ITEMS = 4, N_STRIPES = 4 };

struct StoreRecall : FamilyProjectFixture<LeabraProject, LeabraWizard, LeabraNetwork, LeabraLayer> {
  LeabraLayer *in = nullptr, *out = nullptr, *rew_targ = nullptr, *snr = nullptr;
  std::mt19937 items;
  // per Score: episodes whose store trial gated a stripe, and stripe gatings on ignore trials
  int n_store = 0, n_ignore_gates = 0;
  bool reward_every_trial = true;   // else RewTarg is on at recall only
  bool clear_each_episode = true;

  LeabraLayer* L(const char* nm) { return static_cast<LeabraLayer*>(net->FindLayer(nm)); }
  void Make(uint32_t seed, bool gating = true, int n_threads = 1) {
    NewNet("net");
    net->threads.n_threads = n_threads;
    net->threads.min_units = 1;      // split even these small layers across the threads
    net->threads.compute_thr = 0.0f;
    in = static_cast<LeabraLayer*>(AddLayer("Input", ITEM0 + N_ITEMS, Layer::INPUT));
    Layer* hid = AddLayer("Hidden", 16, Layer::HIDDEN);
    out = static_cast<LeabraLayer*>(AddLayer("Output", N_ITEMS, Layer::TARGET));
    net->FindMakePrjn(hid, in);
    net->FindMakePrjn(out, hid);
    taMsgCapture quiet;
    ASSERT_TRUE(wiz->PBWM(net, 0, N_STRIPES, 0)) << quiet.Last();
    // smaller stripes than the wizard's 28 and 49 units keep the run short
    ASSERT_TRUE(wiz->PBWM_SetNStripes(net, 0, N_STRIPES, 0, true, 12, 16)) << quiet.Last();
    rew_targ = L("RewTarg");
    snr = L("SNrThal");
    ASSERT_TRUE(rew_targ && snr && L("PFC_mnt") && L("PVe"));
    if (!gating)   // no stripe's Go ever reaches the threshold
      static_cast<SNrThalLayerSpec*>(snr->GetLeabraLayerSpec())->snrthal.go_thr = 2.0f;
    BuildNet();
    MTRnd::GetRnd()->seed(seed);
    items.seed(seed);
    net->Init_Weights();
    net->Init_Acts();
  }
  static void Set(LeabraLayer* lay, Unit::ExtType flag, const std::vector<float>& v) {
    lay->ext_flag = flag;
    for (int i = 0; i < lay->units.leaves; ++i) {
      Unit* u = lay->units.Leaf(i);
      u->ext = u->targ = v[i];
      u->ext_flag = flag;
    }
  }
  // one trial as the standard trial program runs it (trial statistics after the minus phase, so
  // PVe rewards this trial's output); returns the output's winner of the minus phase
  int Trial(int signal, int item, int target) {
    for (LeabraLayer* l : {in, out, rew_targ}) l->Init_InputData(net);
    std::vector<float> x(ITEM0 + N_ITEMS, 0.0f), t(N_ITEMS, 0.0f);
    x[signal] = 1.0f;
    if (item >= 0) x[ITEM0 + item] = 1.0f;
    t[target] = 1.0f;
    Set(in, Unit::EXT, x);
    Set(out, Unit::TARG, t);
    Set(rew_targ, Unit::EXT, {reward_every_trial || signal == R ? 1.0f : 0.0f});
    RunLeabraTrial(net, [](int, int) {}, [&](int) {
      if (net->Compute_TrialStats_Test()) net->Compute_TrialStats();
    });
    if (net->train_mode == Network::TRAIN) net->Compute_Weights();
    int best = 0;
    for (int i = 1; i < N_ITEMS; ++i)
      if (static_cast<LeabraUnit*>(out->units.Leaf(i))->act_m > static_cast<LeabraUnit*>(out->units.Leaf(best))->act_m)
        best = i;
    return best;
  }
  bool AnyGated() const {
    for (int g = 0; g < N_STRIPES; ++g)
      if (SNrThalLayerSpec::StripeData(snr, g)->go_fired_trial) return true;
    return false;
  }
  bool Episode() {
    if (clear_each_episode) net->TI_ClearContext();   // empty stripes, as a sequence start would
    const int item = items() % N_ITEMS;
    Trial(S, item, item);
    n_store += AnyGated();
    for (int d = 0; d < 2; ++d) {
      const int di = items() % N_ITEMS;
      Trial(I, di, di);
      for (int g = 0; g < N_STRIPES; ++g) n_ignore_gates += SNrThalLayerSpec::StripeData(snr, g)->go_fired_trial;
    }
    return Trial(R, -1, item) == item;
  }
  int Score(int n) {
    n_store = n_ignore_gates = 0;
    int recalled = 0;
    for (int k = 0; k < n; ++k) recalled += Episode();
    return recalled;
  }
  // the summed weights from Input units into the units of one stripe of a Matrix layer
  float StripeWeights(LeabraLayer* mtx, int g, std::initializer_list<int> senders) {
    std::set<Unit*> stripe;
    for (int i = 0; i < mtx->un_geom.n; ++i) stripe.insert(mtx->UnitAccess(Layer::ACC_GP, i, g));
    float sum = 0.0f;
    for (int s : senders) {
      for (SendCons* sc : in->units.Leaf(s)->send) {
        if (!sc->prjn || sc->prjn->layer != mtx) continue;
        for (int c = 0; c < sc->size; ++c)
          if (stripe.count(sc->Un(c, net))) sum += sc->OwnCn(c, BaseCons::WT);
      }
    }
    return sum;
  }
  // trains for 6 epochs of 30 episodes, then recalls 40 episodes with the weights fixed
  int TrainedRecall() {
    net->train_mode = Network::TRAIN;
    for (int epoch = 0; epoch < 6; ++epoch) Score(30);
    net->train_mode = Network::TEST;
    return Score(40);
  }
};

constexpr int kEpisodes = 40, kChance = kEpisodes / N_ITEMS;   // 10 of 40
// 20 of 40 or more happens by chance with p < 0.002 (binomial, p = 1/4)
constexpr int kClearlyAbove = 20;

}  // namespace

TEST_F(StoreRecall, WizardNetworkRecallsTheStoredItemAboveChance) {
  std::ostringstream figures;
  int above = 0;
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    Make(seed);
    const int recalled = TrainedRecall();
    figures << " seed " << seed << ": " << recalled << "/" << kEpisodes << " (store gated " << n_store
            << ", ignore-trial gatings " << n_ignore_gates << ")";
    above += recalled >= kClearlyAbove;
  }
  RecordProperty("figures", figures.str());
  EXPECT_GE(above, 4) << "chance is " << kChance << "/" << kEpisodes << ";" << figures.str();
}

TEST_F(StoreRecall, WithoutGatingTheSameTrainingStaysAtChance) {
  Make(2, false);
  const int recalled = TrainedRecall();
  RecordProperty("recalled", recalled);
  EXPECT_EQ(n_store, 0);
  EXPECT_LT(recalled, kClearlyAbove) << "chance is " << kChance << "/" << kEpisodes;
}

// The credit path at the wizard's own values: a stripe that gates on one trial learns from the
// reward PVe gives for the next trial's output. A rewarded next trial raises the Go weights (and
// lowers the NoGo weights) from the inputs active at gating; an unrewarded one does the
// opposite; stripes that did not gate keep their weights.
TEST_F(StoreRecall, TheNextTrialsRewardTeachesTheStripesThatGated) {
  int next_out = -1;
  for (int pass = 0; pass < 3; ++pass) {   // 0: find the next trial's output; 1: reward it; 2: not
    Make(2);
    LeabraLayer* go = L("Matrix_Go_mnt");
    LeabraLayer* nogo = L("Matrix_NoGo_mnt");
    net->train_mode = Network::TRAIN;
    Trial(S, 0, 0);
    std::vector<int> gated;
    for (int g = 0; g < N_STRIPES; ++g)
      if (SNrThalLayerSpec::StripeData(snr, g)->go_fired_trial) gated.push_back(g);
    ASSERT_FALSE(gated.empty());
    ASSERT_LT(gated.size(), (size_t)N_STRIPES);   // one stripe at least stays out
    std::vector<float> go0, nogo0;
    for (int g = 0; g < N_STRIPES; ++g) {
      go0.push_back(StripeWeights(go, g, {S, ITEM0}));
      nogo0.push_back(StripeWeights(nogo, g, {S, ITEM0}));
    }
    const int target = pass == 2 ? (next_out + 1) % N_ITEMS : next_out;
    const int o = Trial(I, 1, pass == 0 ? 1 : target);
    if (pass == 0) {
      next_out = o;
      continue;
    }
    ASSERT_EQ(o, next_out);   // the same network: the target does not change the minus phase
    ASSERT_TRUE(net->ext_rew_avail);
    ASSERT_EQ(net->ext_rew, pass == 1 ? 1.0f : 0.0f);
    for (int g = 0; g < N_STRIPES; ++g) {
      const float dgo = StripeWeights(go, g, {S, ITEM0}) - go0[g];
      const float dnogo = StripeWeights(nogo, g, {S, ITEM0}) - nogo0[g];
      if (std::find(gated.begin(), gated.end(), g) == gated.end()) {
        EXPECT_EQ(dgo, 0.0f) << "stripe " << g << " did not gate";
        EXPECT_EQ(dnogo, 0.0f) << "stripe " << g << " did not gate";
      } else if (pass == 1) {
        EXPECT_GT(dgo, 0.0f) << "rewarded, stripe " << g;
        EXPECT_LT(dnogo, 0.0f) << "rewarded, stripe " << g;
      } else {
        EXPECT_LT(dgo, 0.0f) << "not rewarded, stripe " << g;
        EXPECT_GT(dnogo, 0.0f) << "not rewarded, stripe " << g;
      }
    }
  }
}

// The whole circuit (PVLV dopamine, gating, deep PFC, learning in every pathway) trained on the
// task gives the same bits on one thread and on four.
TEST_F(StoreRecall, OneAndFourThreadsGiveTheSameBits) {
  std::vector<float> w[2];
  int recalled[2];
  for (int k = 0; k < 2; ++k) {
    Make(3, true, k == 0 ? 1 : 4);
    net->train_mode = Network::TRAIN;
    recalled[k] = Score(10) + Score(10);
    for (int i = 1; i < net->units_flat.size; ++i)
      for (SendCons* sg : net->units_flat.FastEl(i)->send)
        for (int c = 0; c < sg->size; ++c) w[k].push_back(sg->OwnCn(c, BaseCons::WT));
  }
  EXPECT_EQ(recalled[0], recalled[1]);
  ASSERT_EQ(w[0].size(), w[1].size());
  ASSERT_FALSE(w[0].empty());
  EXPECT_EQ(std::memcmp(w[0].data(), w[1].data(), w[0].size() * sizeof(float)), 0);
}


// The Matrix learning a gating policy from the circuit's own dopamine. Reward comes only at
// recall and the stripes are never cleared, so an item survives only if its stripe gates on
// store and stays shut on the ignore trials. At the wizard's gains (Matrix da_gain 0.1 on a VTA
// whose PV gain the wizard lowers to 0.1) the learning dopamine is about 0.002 and nothing
// visible is learned in a run this short; with the two gains a user raises to 1 (the VTA's own
// default) the Matrix learns to gate on every store trial and almost never on an ignore trial,
// and the same run with the Matrix learning rate at 0 keeps gating on most ignore trials.
TEST_F(StoreRecall, WithRaisedDopamineGainsTheMatrixLearnsToGateOnStoreOnly) {
  std::ostringstream figures;
  for (int run = 0; run < 4; ++run) {
    const bool learn = run < 3;
    const uint32_t seed = learn ? run + 1 : 2;
    Make(seed);
    reward_every_trial = clear_each_episode = false;
    for (const char* nm : {"Matrix_Go_mnt", "Matrix_NoGo_mnt"})
      static_cast<MatrixLayerSpec*>(L(nm)->GetLeabraLayerSpec())->matrix.da_gain = 1.0f;
    static_cast<PVLVDaLayerSpec*>(L("VTA")->GetLeabraLayerSpec())->da.pv_gain = 1.0f;
    if (!learn) {
      for (Layer* m : {L("Matrix_Go_mnt"), L("Matrix_NoGo_mnt")})
        for (int p = 0; p < m->projections.size; ++p)
          if (auto* cs = dynamic_cast<MatrixConSpec*>(m->projections.FastEl(p)->GetConSpec())) cs->lrate = 0.0f;
    }
    TrainedRecall();
    figures << (learn ? " seed " : " lrate 0, seed ") << seed << ": store gated " << n_store << "/" << kEpisodes
            << ", ignore-trial gatings " << n_ignore_gates << "/" << 2 * kEpisodes << ";";
    if (learn) {
      EXPECT_GE(n_store, 30) << figures.str();
      EXPECT_LE(n_ignore_gates, 8) << figures.str();
    } else {
      EXPECT_GE(n_ignore_gates, 30) << figures.str();
    }
  }
  RecordProperty("figures", figures.str());
}

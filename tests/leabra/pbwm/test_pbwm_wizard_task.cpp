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
#include "PBWMUnGpData.h"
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

  LeabraLayer* L(const char* nm) { return static_cast<LeabraLayer*>(net->FindLayer(nm)); }
  void Make(uint32_t seed, bool gating = true) {
    NewNet("net");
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
    Set(rew_targ, Unit::EXT, {1.0f});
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
    net->TI_ClearContext();   // each episode starts with empty stripes, as a sequence start would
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

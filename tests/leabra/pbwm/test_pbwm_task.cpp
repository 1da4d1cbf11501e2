// The gating circuit learning a store-and-recall task: a store signal with an item, distractor
// trials with other items, then a recall signal. Dopamine (given at recall to the Matrix
// units, as a dopamine layer would) is positive when the PFC stripe still holds what it
// took on the store trial. Trained, the network gates on store, holds across the distractors,
// and does so far more often than before training; 1 and 4 threads give the same bits.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "LeabraSendCons.h"
#include "LeabraTrialRun.h"
#include "MTRnd.h"
#include "pbwm_fixture.h"

namespace {

enum { STORE = 0, DISTRACT = 1, RECALL = 2, ITEM0 = 3, N_ITEMS = 3, N_IN = ITEM0 + N_ITEMS };
constexpr int kDistractors = 2;

struct Task : PbwmFixture {
  explicit Task(int n_threads) : PbwmFixture(n_threads, 1, N_IN, 6, 6) {
    for (MatrixLayerSpec* ls : {go_ls, nogo_ls}) ls->matrix.da_gain = 1.0f;
    mtx_cs->lrate = 0.3f;
    mtx_cs->mnt_decay = 0.0f;   // a maintained stripe keeps the trace of its gating until the reward
    net->cycle_max = 30;
    // Go drives the gating units through fixed, equal weights (as the wizard's MatrixToSNrThal)
    LeabraConSpec* to_snr = NewSpec<LeabraConSpec>();
    to_snr->rnd.mean = 0.7;
    to_snr->rnd.var = 0.0;
    to_snr->learn = false;
    snr->projections.FastEl(0)->SetConSpec(to_snr);
    snr_ls->inhib.gi = 1.6f;   // one gating unit: less inhibition than a layer of competing stripes
    mtx_us->noise_type = LeabraUnitSpec::NETIN_NOISE;
    mtx_us->noise.var = 0.05;   // exploration: a stripe near threshold gates on some trials only
    mtx_us->noise_adapt.trial_fixed = true;
  }
  float dopamine = 0.0f;   // given to the Matrix units in the plus phase of the trial
  float expected = 0.0f;   // running expectation of the reward
  int n_store = 0, n_dis = 0;   // gating events of the last Score: store trials, distractor trials

  void Trial(int signal, int item) {
    std::vector<float> x(N_IN, 0.0f);
    x[signal] = 1.0f;
    if (item >= 0) x[ITEM0 + item] = 1.0f;
    in->Init_InputData(net);
    SetInput(in, x);
    // the dopamine of the plus phase, as a dopamine layer sends it every cycle
    RunLeabraTrial(net, [&](int phase_no, int) {
      if (phase_no != 1 || dopamine == 0.0f) return;
      for (LeabraLayer* l : {go, nogo}) {
        FOREACH_LEAF(Unit, u, l->units) static_cast<LeabraUnit*>(u)->dav = dopamine;
      }
    });
    if (net->train_mode == Network::TRAIN) net->Compute_Weights();
  }
  std::vector<float> Ctxt() const {
    std::vector<float> v;
    FOREACH_LEAF(Unit, u, pfc->units) v.push_back(static_cast<LeabraUnit*>(u)->act_ctxt);
    return v;
  }
  // one episode; true when the stripe gated on the store trial, on no distractor, and still
  // holds the context it took then
  bool Episode(int k) {
    snr_ls->TI_ClearContext(snr, net);
    pfc_ls->TI_ClearContext(pfc, net);
    dopamine = 0.0f;
    const int item = k % N_ITEMS;
    Trial(STORE, item);
    bool ok = Gd(snr, 0)->go_fired_trial;
    n_store += ok;
    const std::vector<float> held = Ctxt();
    for (int d = 0; d < kDistractors; ++d) {
      Trial(DISTRACT, (item + 1 + (k / N_ITEMS + d) % (N_ITEMS - 1)) % N_ITEMS);
      n_dis += Gd(snr, 0)->go_fired_trial;
      ok = ok && !Gd(snr, 0)->go_fired_trial;
    }
    float mag = 0.0f;
    for (float c : held) mag += std::fabs(c);
    ok = ok && mag > 0.0f && Ctxt() == held;
    // reward minus its running expectation, as the reward-prediction layers compute it: an
    // expected success no longer teaches
    const float r = ok ? 1.0f : -1.0f;
    dopamine = r - expected;
    if (net->train_mode == Network::TRAIN) expected += 0.1f * (r - expected);
    Trial(RECALL, -1);
    return ok;
  }
  int Score(int n) {
    n_store = n_dis = 0;
    int s = 0;
    for (int k = 0; k < n; ++k) s += Episode(k);
    return s;
  }
};

std::vector<float> AllWeights(Task& t) {
  std::vector<float> w;
  for (int i = 1; i < t.net->units_flat.size; ++i) {
    Unit* u = t.net->units_flat.FastEl(i);
    for (SendCons* sg : u->send)
      for (int c = 0; c < sg->size; ++c) w.push_back(sg->OwnCn(c, BaseCons::WT));
  }
  return w;
}

}  // namespace

// No gating that ignores the input can store and hold more often than p (1 - p)^2 <= 4/27 of
// the episodes (gating at random with probability p on each of the three trials before recall).
TEST(PbwmTask, LearnsToGateOnStoreAndHoldAcrossDistractors) {
  Task t(1);
  t.BuildAll(5);
  t.net->train_mode = Network::TEST;
  const int before = t.Score(30);
  t.net->train_mode = Network::TRAIN;
  int last = 0;
  for (int epoch = 0; epoch < 20; ++epoch) last = t.Score(30);
  t.net->train_mode = Network::TEST;
  const int after = t.Score(30);
  EXPECT_LE(before, 3);   // untrained, the stripe gates on every trial: distractors overwrite the item
  EXPECT_GE(last, 8) << "while training";
  EXPECT_GE(after, 8) << "trained, weights fixed";
  EXPECT_EQ(t.n_store, 30);   // the trained network gates on every store trial ...
  EXPECT_LT(t.n_dis, 30);     // ... and on well under half of the 60 distractor trials
}

TEST(PbwmTask, OneAndFourThreadsGiveTheSameBits) {
  std::vector<float> w[2];
  int score[2];
  for (int k = 0; k < 2; ++k) {
    Task t(k == 0 ? 1 : 4);
    t.BuildAll(3);
    t.net->train_mode = Network::TRAIN;
    score[k] = t.Score(30) + t.Score(30);
    w[k] = AllWeights(t);
  }
  EXPECT_EQ(score[0], score[1]);
  ASSERT_EQ(w[0].size(), w[1].size());
  EXPECT_EQ(std::memcmp(w[0].data(), w[1].data(), w[0].size() * sizeof(float)), 0);
}

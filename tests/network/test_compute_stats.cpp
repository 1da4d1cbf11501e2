// Network trial and epoch statistics: the network total of the layers' raw errors (averaged
// and rooted once), error counting against cnt_err_tol, the epoch arithmetic and its empty
// epoch, and precision/recall sums over layers and trials.

#include <gtest/gtest.h>

#include <cmath>

#include "net_fixture.h"

namespace {

// target layers whose units each have error (targ - act) = d; a last layer has no targets
struct StatNet {
  NetFixture f;
  Layer* a;
  Layer* b;
  Layer* plain;
  StatNet(int n_a, int n_b) {
    a = f.AddLayer("a", n_a);
    b = f.AddLayer("b", n_b);
    plain = f.AddLayer("plain", 3);
    f.net->Build();
    for (Layer* l : {a, b}) l->ext_flag = Unit::TARG;
    FOREACH_LEAF(Unit, u, plain->units) u->act = 0.9f, u->targ = 0.0f;   // no flag: ignored
  }
  Network* net() const { return f.net; }
  // every unit of lay: target flag, targ, act
  static void Set(Layer* lay, float targ, float act) {
    FOREACH_LEAF(Unit, u, lay->units) {
      u->SetExtFlag(Unit::TARG);
      u->targ = targ;
      u->act = act;
    }
  }
  void NoTargets() {
    for (Layer* l : {a, b}) {
      FOREACH_LEAF(Unit, u, l->units) u->ext_flag = Unit::NO_EXTERNAL;
    }
  }
  // trial sse of exactly e over the a-layer units (b gives 0)
  void Trial(float e) {
    Set(a, 0.0f, 0.0f);
    Set(b, 0.0f, 0.0f);
    Unit* u = a->units.Leaf(0);
    u->act = std::sqrt(e);
    net()->Compute_SSE(false, false);
  }
};

}  // namespace

TEST(ComputeStats, SseIsAveragedAndRootedOnceOverTheNetworkTotal) {
  struct Case { bool avg, sqrt; float sse; };
  // layers a: 2 units with error 1 (raw 2), b: 6 units with error 0.5 (raw 1.5)
  const Case cases[] = {
      {false, false, 3.5f},
      {true, false, 3.5f / 8.0f},
      {false, true, std::sqrt(3.5f)},
      {true, true, std::sqrt(3.5f / 8.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "avg " << c.avg << " sqrt " << c.sqrt);
    StatNet s(2, 6);
    StatNet::Set(s.a, 1.0f, 0.0f);
    StatNet::Set(s.b, 1.0f, 1.0f - std::sqrt(0.25f));
    s.net()->Compute_SSE(c.avg, c.sqrt);
    EXPECT_FLOAT_EQ(s.net()->sse, c.sse);
    EXPECT_EQ(s.net()->avg_sse_n, 1);
    EXPECT_FLOAT_EQ(s.net()->cur_sum_sse, c.sse);
  }
  // the listed case: raw sums 2 and 6 from 2 and 6 units give sqrt(8 / 8) = 1
  StatNet s(2, 6);
  StatNet::Set(s.a, 1.0f, 0.0f);
  StatNet::Set(s.b, 0.0f, 1.0f);
  s.net()->Compute_SSE(true, true);
  EXPECT_FLOAT_EQ(s.net()->sse, 1.0f);
  // a lesioned layer adds nothing
  s.b->SetLayerFlag(Layer::LESIONED);
  s.net()->Compute_SSE(false, false);
  EXPECT_FLOAT_EQ(s.net()->sse, 2.0f);
}

TEST(ComputeStats, TrialStatsUseTheNetworkSettingsAndCountErrorsStrictly) {
  StatNet s(1, 1);
  Network* net = s.net();
  net->cnt_err_tol = 0.0f;
  s.Trial(0.0f);   // exactly the tolerance: not an error
  EXPECT_EQ(net->cur_cnt_err, 0.0f);
  s.Trial(0.25f);
  EXPECT_EQ(net->cur_cnt_err, 1.0f);
  // no targets anywhere: sse 0, an error only for a negative tolerance
  s.NoTargets();
  net->Compute_SSE();
  EXPECT_EQ(net->sse, 0.0f);
  EXPECT_EQ(net->cur_cnt_err, 1.0f);
  net->cnt_err_tol = -1.0f;
  net->Compute_SSE();
  EXPECT_EQ(net->cur_cnt_err, 2.0f);
  EXPECT_EQ(net->avg_sse_n, 4);

  // Compute_TrialStats: the network's sse settings; precision/recall only when asked
  StatNet t(2, 2);
  StatNet::Set(t.a, 1.0f, 0.0f);
  StatNet::Set(t.b, 1.0f, 1.0f);
  t.net()->sse_unit_avg = true;
  t.net()->sse_sqrt = true;
  t.net()->Compute_TrialStats();
  EXPECT_FLOAT_EQ(t.net()->sse, std::sqrt(0.5f));
  EXPECT_EQ(t.net()->prerr.true_pos + t.net()->prerr.false_neg, 0.0f);
  t.net()->compute_prerr = true;
  t.net()->Compute_TrialStats();
  EXPECT_FLOAT_EQ(t.net()->prerr.true_pos, 2.0f);
  EXPECT_FLOAT_EQ(t.net()->prerr.false_neg, 2.0f);
}

TEST(ComputeStats, EpochSseFromThreeTrialsAndAnEmptyEpoch) {
  StatNet s(1, 1);
  Network* net = s.net();
  net->cnt_err_tol = 0.5f;
  for (float e : {1.0f, 0.0f, 2.0f}) s.Trial(e);
  net->Compute_EpochStats();
  EXPECT_FLOAT_EQ(net->sum_sse, 3.0f);
  EXPECT_FLOAT_EQ(net->avg_sse, 1.0f);
  EXPECT_FLOAT_EQ(net->cnt_err, 2.0f);
  EXPECT_FLOAT_EQ(net->pct_err, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(net->pct_cor, 1.0f / 3.0f);
  EXPECT_EQ(net->cur_sum_sse, 0.0f);
  EXPECT_EQ(net->avg_sse_n, 0);
  EXPECT_EQ(net->cur_cnt_err, 0.0f);
  // no trials: the sums become 0, the averages and fractions keep their values
  net->Compute_EpochSSE();
  EXPECT_EQ(net->sum_sse, 0.0f);
  EXPECT_EQ(net->cnt_err, 0.0f);
  EXPECT_FLOAT_EQ(net->avg_sse, 1.0f);
  EXPECT_FLOAT_EQ(net->pct_err, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(net->pct_cor, 1.0f / 3.0f);
}

TEST(ComputeStats, PrecisionRecallSumOverLayersAndTrials) {
  StatNet s(2, 1);
  Network* net = s.net();
  net->compute_prerr = true;
  // trial 1: a fully right (2 tp), b a miss (1 fn)
  StatNet::Set(s.a, 1.0f, 1.0f);
  StatNet::Set(s.b, 1.0f, 0.0f);
  net->Compute_PRerr();
  EXPECT_FLOAT_EQ(net->prerr.true_pos, 2.0f);
  EXPECT_FLOAT_EQ(net->prerr.false_neg, 1.0f);
  EXPECT_FLOAT_EQ(net->prerr.recall, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(net->sum_prerr.recall, 2.0f / 3.0f);
  // trial 2: a false alarm on every unit of a, b right
  StatNet::Set(s.a, 0.0f, 1.0f);
  StatNet::Set(s.b, 1.0f, 1.0f);
  net->Compute_PRerr();
  EXPECT_FLOAT_EQ(net->prerr.false_pos, 2.0f);
  EXPECT_FLOAT_EQ(net->prerr.precision, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(net->sum_prerr.true_pos, 3.0f);
  EXPECT_FLOAT_EQ(net->sum_prerr.false_pos, 2.0f);
  EXPECT_FLOAT_EQ(net->sum_prerr.false_neg, 1.0f);
  // a trial without targets resets the trial record and leaves the sums alone
  s.NoTargets();
  net->Compute_PRerr();
  EXPECT_EQ(net->prerr.true_pos + net->prerr.false_pos + net->prerr.precision, 0.0f);
  EXPECT_FLOAT_EQ(net->sum_prerr.true_pos, 3.0f);
  net->Compute_EpochStats();
  EXPECT_FLOAT_EQ(net->epc_prerr.true_pos, 3.0f);
  EXPECT_FLOAT_EQ(net->epc_prerr.precision, 3.0f / 5.0f);
  EXPECT_FLOAT_EQ(net->epc_prerr.recall, 3.0f / 4.0f);
  EXPECT_EQ(net->sum_prerr.true_pos + net->sum_prerr.false_neg, 0.0f);
}

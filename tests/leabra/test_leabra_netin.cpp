// Sender-based net input: one sender's change arrives as weight x change x scale in every
// receiver, on the direct path, through the per-task rows and per projection; partial
// connectivity keeps each receiver's own scale; an inhibitory spec switched on without a
// rebuild still sends inhibition; totals are bit-identical for any thread count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "MTRnd.h"
#include "LeabraLayerSpec.h"
#include "LeabraRecvCons.h"
#include "RandomPrjnSpec.h"
#include "leabra_fixture.h"

namespace {

// Builds small networks through LeabraFixture, sets sender activations by hand and checks what
// Send_NetinDelta leaves in the receivers' net_delta and g_i_delta. The hand-driven tests keep one
// order: layers and projections, BuildAll, Compute_NetinScale, activations, then the send.
// Compute_NetinInteg afterwards folds the deltas into net and clears them. Expected values are
// recomputed from the receiver's own connection list and scale. The helpers that run a whole
// network return flat lists of floats, which are compared bit for bit with a one-thread run.
float Wt(Unit* ru, int g, int i, Network* net) { return ru->recv.FastEl(g)->Cn(i, BaseCons::WT, net); }

// Searches by the sender's flat index, since a unit's place in its layer need not be its place in
// the receiver's connection list. The result is -1 when the two are not connected, which is no
// valid index for Wt.
int FindCon(RecvCons* rg, Unit* su) {
  for (int i = 0; i < rg->size; ++i)
    if (rg->UnIdx(i) == su->flat_idx) return i;
  return -1;
}

}  // namespace

TEST(LeabraNetin, OneSenderAddsScaledWeightOnEveryPath) {
  // The rows vary thread count, fixed or float accumulation and per-projection storage, yet the
  // expected values below are the same for all of them. A path that rounds or scales differently
  // therefore fails under its own name.
  struct Case {
    const char* name;
    int threads;
    bool fixed;
    bool per_prjn;
  } cases[] = {{"direct", 1, false, false},
               {"fixed rows, calling thread", 1, true, false},
               {"float rows, threads", 4, false, false},
               {"fixed rows, threads", 4, true, false},
               {"per projection", 4, true, true},
               {"per projection, float", 1, false, true}};
  for (const Case& c : cases) {
    LeabraFixture f(c.threads);
    Layer* in = f.AddLayer("in", 10, 4);
    Layer* out = f.AddLayer("out", 8, 4);
    f.AddLPrjn(out, in);
    // Both switches are set before BuildAll, so the network is built with the accumulation mode
    // already chosen.
    if (c.per_prjn) f.net->SetNetFlag(Network::NETIN_PER_PRJN);
    f.net->netin_fixed = c.fixed;
    f.BuildAll(3);
    f.net->Compute_NetinScale(0.05f);   // 40 senders at 5 %: 2 expected active, scale 1/2
    LeabraUnit* su = f.U(in, 7);
    su->act = 0.3f;
    f.net->Send_NetinDelta();
    // counted whatever thread sent: one sender of the 72 units that could
    EXPECT_EQ(f.net->send_pct_n, 1) << c.name;
    // 10 x 4 input units plus 8 x 4 output units make 72. The output units count as possible
    // senders although no projection leaves their layer.
    EXPECT_EQ(f.net->send_pct_tot, 72) << c.name;
    EXPECT_FLOAT_EQ(f.net->send_pct, 1.0f / 72.0f) << c.name;
    for (int r = 0; r < out->units.leaves; ++r) {
      LeabraUnit* ru = f.U(out, r);
      auto* rg = static_cast<LeabraRecvCons*>(ru->recv.FastEl(0));
      EXPECT_FLOAT_EQ(rg->scale_eff, 0.5f);
      const int ci = FindCon(rg, su);
      ASSERT_GE(ci, 0);
      // The brackets matter because the comparison is exact: activation times scale is rounded
      // first, here 0.3 x 0.5 = 0.15, and then multiplied by the weight. Another grouping could
      // differ in the last bit.
      const float expect = Wt(ru, 0, ci, f.net) * (0.3f * 0.5f);
      EXPECT_EQ(ru->net_delta, expect) << c.name << " receiver " << r;
      // With one projection, the projection's own delta and the unit's total must be the same
      // number.
      if (c.per_prjn) { EXPECT_EQ(rg->net_delta, expect) << c.name; }
      EXPECT_EQ(ru->g_i_delta, 0.0f);
    }
    // The sender remembers the activation it sent, not the scaled value, so the next send can work
    // out the change from it.
    EXPECT_EQ(su->act_sent, 0.3f);
  }
}

// Walks one sender through a sequence in which act_sent carries over from step to step, so the
// order of the rows is part of the test. The second sender stays at 0 and adds nothing.
TEST(LeabraNetin, SendsOnlyChangesAboveTheThresholds) {
  LeabraFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 1);
  f.AddLPrjn(out, in);
  f.BuildAll();
  // 2 senders at 50 % give 1 expected active and a scale of 1, which is why the expected delta
  // below is the weight times the change with no scale factor.
  f.net->Compute_NetinScale(0.5f);
  LeabraUnit* su = f.U(in, 0);
  LeabraUnit* ru = f.U(out, 0);
  const float w = Wt(ru, 0, 0, f.net);
  struct Step {
    float act, sent_after, delta;
  } steps[] = {{0.05f, 0.0f, 0.0f},     // at or below send 0.1: silent
               {0.3f, 0.3f, 0.3f},      // rises: sends the whole activation
               {0.302f, 0.3f, 0.0f},    // change 0.002 below delta 0.005: not sent
               {0.05f, 0.0f, -0.3f}};   // falls silent: takes back what was sent
  for (const Step& s : steps) {
    su->act = s.act;
    // Sends add to net_delta and nothing integrates it here, so it is cleared to leave the change
    // of this step alone. In the last step that is 0 - 0.3 = -0.3, because 0.05 is under the send
    // threshold and counts as silent.
    ru->net_delta = 0.0f;
    f.net->Send_NetinDelta();
    EXPECT_EQ(su->act_sent, s.sent_after) << s.act;
    EXPECT_FLOAT_EQ(ru->net_delta, w * s.delta) << s.act;
  }
}

TEST(LeabraNetin, PartialConnectivityKeepsEachReceiversScale) {
  LeabraFixture f;
  Layer* in = f.AddLayer("in", 20, 5);
  Layer* out = f.AddLayer("out", 6);
  LeabraPrjn* p = f.AddLPrjn(out, in);
  RandomPrjnSpec* rs = f.UsePrjnSpec<RandomPrjnSpec>(p);
  ASSERT_NE(rs, nullptr);
  // The connection probability has to be in place before BuildAll makes the connections. With 100
  // possible senders, 0.3 gives about 30 for a receiver, with a count that varies between
  // receivers.
  rs->p_con = 0.3f;
  MTRnd::GetRnd()->seed(11);
  f.BuildAll(11);
  f.net->Compute_NetinScale(0.25f);
  std::vector<float> scales;
  for (int r = 0; r < 6; ++r) scales.push_back(static_cast<LeabraRecvCons*>(f.U(out, r)->recv.FastEl(0))->scale_eff);
  // Equal scales would let a send that used one receiver's scale for all of them pass unnoticed,
  // so the test stops here if the seed gives no variation.
  ASSERT_NE(*std::min_element(scales.begin(), scales.end()), *std::max_element(scales.begin(), scales.end()))
      << "the fixture needs receivers with different connection counts";
  FOREACH_LEAF(Unit, u, in->units) u->act = 0.5f;
  f.net->Send_NetinDelta();
  for (int r = 0; r < 6; ++r) {
    LeabraUnit* ru = f.U(out, r);
    RecvCons* rg = ru->recv.FastEl(0);
    float expect = 0.0f;
    for (int i = 0; i < rg->size; ++i) expect += Wt(ru, 0, i, f.net) * 0.5f * scales[r];
    // A tolerance is used because this loop may add the terms in another order, and group the
    // products differently, than the send does; float sums depend on both.
    EXPECT_NEAR(ru->net_delta, expect, 1e-5f) << "receiver " << r << " with " << rg->size << " connections";
  }
}

TEST(LeabraNetin, InhibitorySpecSwitchedOnWithoutRebuildSendsInhibition) {
  // The flag is set on the spec either with or without UpdateAfterEdit. With the edit, the network
  // must switch to per-projection input at once; without it, the switch must have happened by the
  // end of the send.
  for (bool through_edit : {false, true}) {
    LeabraFixture f;
    Layer* in = f.AddLayer("in", 4);
    Layer* inh = f.AddLayer("inh", 4);
    Layer* out = f.AddLayer("out", 3);
    f.AddLPrjn(out, in);
    LeabraPrjn* pi = f.AddLPrjn(out, inh);
    // The second projection gets a spec of its own, so turning on inhib leaves the excitatory
    // projection from "in" unchanged.
    LeabraConSpec* ics = f.NewSpec<LeabraConSpec>();
    pi->con_spec.SetSpec(ics);
    f.BuildAll();
    ASSERT_FALSE(f.net->NetinPerPrjn());
    ics->inhib = true;
    if (through_edit) {
      ics->UpdateAfterEdit();
      EXPECT_TRUE(f.net->NetinPerPrjn());
      EXPECT_TRUE(f.net->inhib_cons_used);
    }
    f.net->Compute_NetinScale(0.25f);
    f.U(inh, 2)->act = 0.4f;
    f.net->Send_NetinDelta();
    EXPECT_TRUE(f.net->NetinPerPrjn());
    for (int r = 0; r < 3; ++r) {
      LeabraUnit* ru = f.U(out, r);
      const int ci = FindCon(ru->recv.FastEl(1), f.U(inh, 2));
      auto* rg = static_cast<LeabraRecvCons*>(ru->recv.FastEl(1));
      // The one active unit is in the inhibitory layer, so the excitatory total must stay exactly
      // 0 and the whole input must land in g_i_delta. Receive group 1 is the projection added
      // second.
      EXPECT_EQ(ru->net_delta, 0.0f) << through_edit;
      EXPECT_EQ(ru->g_i_delta, Wt(ru, 1, ci, f.net) * (0.4f * rg->scale_eff)) << through_edit;
    }
  }
}

namespace {

// four full layers with a lateral projection; acts drawn per cycle from one seed; returns every
// unit's net_delta after each of n_cycles sends
std::vector<float> RunNet(int n_threads, int n_cycles = 4) {
  LeabraFixture f(n_threads);
  Layer* l[4];
  for (int i = 0; i < 4; ++i) l[i] = f.AddLayer(taString::format("l%d", i).chars(), 12, 10);
  for (int i = 1; i < 4; ++i) f.AddLPrjn(l[i], l[i - 1]);
  // A layer that projects to itself has units that send and receive within the same pass.
  f.AddLPrjn(l[2], l[2]);
  f.BuildAll(5);
  f.net->Compute_NetinScale(0.2f);
  std::vector<float> out;
  // Seeding after the build fixes the activation sequence whatever number of draws the build used
  // up.
  MTRnd::GetRnd()->seed(77);
  for (int c = 0; c < n_cycles; ++c) {
    for (int i = 1; i < f.net->units_flat.size; ++i)
      f.net->units_flat.FastEl(i)->act = (float)MTRnd::GenRandRes53();
    f.net->Send_NetinDelta();
    for (int i = 1; i < f.net->units_flat.size; ++i) {
      LeabraUnit* u = static_cast<LeabraUnit*>(f.net->units_flat.FastEl(i));
      out.push_back(u->net_delta);
      // No integration runs in this helper, so the delta is cleared by hand; otherwise each
      // cycle's values would also contain those of the cycles before.
      u->net_delta = 0.0f;
    }
  }
  return out;
}

}  // namespace

TEST(LeabraNetin, BitIdenticalForAnyThreadCountAndBetweenRuns) {
  const std::vector<float> ref = RunNet(1);
  // hardware_concurrency may return 0 when the count is unknown, so at least one thread is asked
  // for.
  const int all = (int)std::max(1u, std::thread::hardware_concurrency());
  for (int n : {1, 2, 4, 8, all}) {
    for (int run = 0; run < 2; ++run) {
      const std::vector<float> got = RunNet(n);
      ASSERT_EQ(got.size(), ref.size());
      // memcmp compares representations, so even 0.0 against -0.0 counts as a difference. The size
      // check before it keeps the read within both vectors.
      EXPECT_EQ(std::memcmp(got.data(), ref.data(), ref.size() * sizeof(float)), 0) << n << " threads, run " << run;
    }
  }
}

TEST(LeabraNetin, IntegrationAddsDeltaSoftClampAndClearsUnusedInhibition) {
  LeabraFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 2);
  f.AddLPrjn(out, in);
  f.BuildAll();
  // no bias input here
  for (int i = 1; i < f.net->units_flat.size; ++i) {
    Unit* u = f.net->units_flat.FastEl(i);
    // Bias weights are zeroed so that the net input checked below comes from the sent delta alone.
    if (u->bias.size > 0) u->bias.OwnCn(0, BaseCons::WT) = 0.0f;
  }
  f.net->Compute_NetinScale(0.5f);
  LeabraUnit* ru = f.U(out, 0);
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(ru->GetUnitSpec());
  EXPECT_FLOAT_EQ(ru->bias_scale, 1.0f / 2.0f);   // abs 1 over the unit's 2 connections
  f.U(in, 0)->act = 0.5f;
  f.net->Send_NetinDelta();
  const float d = ru->net_delta;
  // A zero delta would make the checks that follow pass without showing anything.
  ASSERT_GT(d, 0.0f);
  ru->g_i_delta = 0.3f;   // nothing inhibitory in this network: dropped
  f.net->Compute_NetinInteg();
  // Net starts at 0, so one step moves it by dt.net times the distance to the raw input d. The
  // delta is consumed by the step and must read 0 afterwards.
  EXPECT_FLOAT_EQ(ru->net, us->dt.net * d);
  EXPECT_EQ(ru->net_raw, d);
  EXPECT_EQ(ru->net_delta, 0.0f);
  EXPECT_EQ(ru->g_i_syn, 0.0f);
  EXPECT_EQ(ru->i_thr, us->Compute_IThresh(ru, f.net));
  // soft clamping adds gain * ext; a hard-clamped layer is left alone
  LeabraUnit* iu = f.U(in, 1);
  iu->ext = 1.0f;
  iu->ext_flag = Unit::EXT;
  f.net->Compute_NetinInteg();
  const float gain = static_cast<LeabraLayer*>(in)->GetLeabraLayerSpec()->clamp.gain;
  // This unit receives no projection and its net was still 0, so the clamp term gain x 1 is its
  // whole input and one step gives dt.net x gain.
  EXPECT_FLOAT_EQ(iu->net, us->dt.net * gain);
  static_cast<LeabraLayer*>(in)->hard_clamped = true;
  const float before = iu->net;
  f.net->Compute_NetinInteg();
  EXPECT_EQ(iu->net, before);
}

namespace {

// sends and integrations with net-input noise drawn afresh by every unit every cycle
std::vector<float> RunNoisyNetin(int n_threads) {
  LeabraFixture f(n_threads);
  Layer* l[3];
  for (int i = 0; i < 3; ++i) l[i] = f.AddLayer(taString::format("l%d", i).chars(), 10, 10);
  f.AddLPrjn(l[1], l[0]);
  f.AddLPrjn(l[2], l[1]);
  f.BuildAll(21);
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(l[0]->GetUnitSpec());
  us->noise_type = LeabraUnitSpec::NETIN_NOISE;
  us->noise_adapt.trial_fixed = false;
  f.net->Compute_NetinScale(0.25f);
  std::vector<float> out;
  for (int c = 0; c < 5; ++c) {
    f.net->cycle = c;
    for (int i = 1; i < f.net->units_flat.size; ++i)
      f.net->units_flat.FastEl(i)->act = (float)((i * 37 + c * 11) % 100) * 0.01f;
    f.net->Send_NetinDelta();
    f.net->Compute_NetinInteg();
    for (int i = 1; i < f.net->units_flat.size; ++i) out.push_back(f.net->units_flat.FastEl(i)->net);
  }
  return out;
}

}  // namespace

TEST(LeabraNetin, NoisyIntegrationBitIdenticalForAnyThreadCount) {
  const std::vector<float> ref = RunNoisyNetin(1);
  const int all = (int)std::max(1u, std::thread::hardware_concurrency());
  for (int n : {2, 4, 8, all}) {
    const std::vector<float> got = RunNoisyNetin(n);
    ASSERT_EQ(got.size(), ref.size());
    EXPECT_EQ(std::memcmp(got.data(), ref.data(), ref.size() * sizeof(float)), 0) << n << " threads";
  }
  // Two runs with the same thread count must also agree with each other, not just with the
  // one-thread result.
  EXPECT_EQ(RunNoisyNetin(4), RunNoisyNetin(4));
}

namespace {

// a network above the manager's default unit minimum, settled with its own thread choice: each
// step starts on the calling thread and is split once its measured cost pays, so the cycles
// mix split and unsplit sends, folds and unit steps; returns every unit's act and net
std::vector<float> SettleWithOwnChoice(int n_threads) {
  LeabraFixture f(n_threads);
  UnitCallThreadMgr defaults;
  // The thread manager's own default limits replace those of the fixture, so the network is left
  // to decide when splitting pays.
  f.net->threads.min_units = defaults.min_units;
  f.net->threads.compute_thr = defaults.compute_thr;
  Layer* l[3];
  for (int i = 0; i < 3; ++i) l[i] = f.AddLayer(taString::format("l%d", i).chars(), 40, 26);
  f.AddLPrjn(l[1], l[0]);
  f.AddLPrjn(l[2], l[1]);
  f.BuildAll(9);
  std::vector<float> in(l[0]->units.leaves);
  // Every fifth input unit is on: the product i x 7 is divisible by 5 exactly when i is.
  for (size_t i = 0; i < in.size(); ++i) in[i] = (i * 7) % 5 == 0 ? 1.0f : 0.0f;
  f.SetInput(l[0], in);
  f.net->Trial_Init();
  f.net->Settle_Init();
  std::vector<float> out;
  // The network's own cycle counter drives the loop, so Cycle_Run sees the current cycle.
  for (f.net->cycle = 0; f.net->cycle < 12; ++f.net->cycle) {
    f.net->Cycle_Run();
    for (int i = 1; i < f.net->units_flat.size; ++i) {
      out.push_back(f.net->units_flat.FastEl(i)->act);
      out.push_back(f.net->units_flat.FastEl(i)->net);
    }
  }
  return out;
}

}  // namespace

TEST(LeabraNetin, OwnThreadChoiceGivesTheSameBitsAsOneThread) {
  const std::vector<float> ref = SettleWithOwnChoice(1);
  // 3 layers of 40 x 26 hold 3120 units, with two values stored for each in every cycle; this
  // guards against the network being shrunk.
  ASSERT_GT(ref.size(), 2u * 3000u);
  const int all = (int)std::max(1u, std::thread::hardware_concurrency());
  for (int n : {2, 4, 8, all}) {
    const std::vector<float> got = SettleWithOwnChoice(n);
    ASSERT_EQ(got.size(), ref.size());
    EXPECT_EQ(std::memcmp(got.data(), ref.data(), ref.size() * sizeof(float)), 0) << n << " threads";
  }
}

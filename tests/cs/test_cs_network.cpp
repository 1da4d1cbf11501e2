// The Cs network: default types, the phase and settle schedule, aggregation modes, the
// asynchronous update, statistics, and learning a small task.

#include <cmath>
#include <cstring>

#include "CsCon.h"
#include "CsRecvCons.h"
#include "BoltzUnitSpec.h"
#include "CsSendCons.h"
#include "cs_fixture.h"
#include "taMsgSink.h"

namespace {

// input -> output with a hidden layer that also hears the output back (symmetric weights)
struct Assoc : CsFixture {
  CsLayer* in = nullptr;
  CsLayer* hid = nullptr;
  CsLayer* out = nullptr;
  Projection* ih = nullptr;
  Projection* ho = nullptr;
  Projection* oh = nullptr;
  explicit Assoc(int n_in = 2, int n_hid = 4, int n_out = 1) {
    in = AddLayer("Input", n_in);
    hid = AddLayer("Hidden", n_hid);
    out = AddLayer("Output", n_out);
    ih = AddPrjn(hid, in);
    ho = AddPrjn(out, hid);
    oh = AddPrjn(hid, out);
  }
  void Xor(int p) {
    const float a = (p & 1) ? 0.9f : -0.9f, b = (p & 2) ? 0.9f : -0.9f;
    SetInput(in, {a, b});
    SetTarget(out, {((p & 1) != 0) != ((p & 2) != 0) ? 0.9f : -0.9f});
  }
  // the minus-phase error of one pattern
  float Err() {
    float e = 0.0f;
    FOREACH_LEAF(Unit, u, out->units) {
      const float d = u->targ - static_cast<CsUnit*>(u)->act_m;
      e += d * d;
    }
    return e;
  }
};

}  // namespace

TEST(CsNetworkTypes, ProjectionAndNullUnitTypes) {
  Assoc a;
  a.BuildAll();
  EXPECT_EQ(a.ih->con_type, CsCon::StatTypeDef());
  EXPECT_EQ(a.ih->recvcons_type, CsRecvCons::StatTypeDef());
  EXPECT_EQ(a.ih->sendcons_type, CsSendCons::StatTypeDef());
  EXPECT_TRUE(a.net->null_unit->InheritsFrom(CsUnit::StatTypeDef()));
  EXPECT_TRUE(CsFixture::U(a.hid, 0)->InheritsFrom(CsUnit::StatTypeDef()));
  ASSERT_TRUE(a.ih->con_spec.SPtr());
  EXPECT_TRUE(a.ih->con_spec->InheritsFrom(CsConSpec::StatTypeDef()));
  // reciprocal weights start equal
  CsUnit* h0 = CsFixture::U(a.hid, 0);
  CsUnit* o0 = CsFixture::U(a.out, 0);
  const float w_ho = o0->recv.FastEl(0)->OwnCn(0, CsConSpec::WT);
  RecvCons* h_from_o = h0->recv.FastEl(1);
  EXPECT_FLOAT_EQ(h_from_o->Cn(0, CsConSpec::WT, a.net), w_ho);
}

TEST(CsNetworkTrial, DeterministicTrainingTrial) {
  Assoc a;
  a.BuildAll();
  a.Xor(1);
  a.Phases();
  for (Layer* lay : {(Layer*)a.hid, (Layer*)a.out}) {
    FOREACH_LEAF(Unit, u, lay->units) {
      CsUnit* cu = static_cast<CsUnit*>(u);
      EXPECT_EQ(cu->n_dwt_aggs, 2);
      EXPECT_EQ(cu->act_p, cu->act);
    }
  }
  // the plus phase clamps the target; the minus phase left the output free
  CsUnit* o = CsFixture::U(a.out, 0);
  EXPECT_FLOAT_EQ(o->act_p, 0.9f);
  EXPECT_NE(o->act_m, o->act_p);
  EXPECT_EQ(a.net->phase, CsNetwork::PLUS_PHASE);
  EXPECT_GT(a.net->avg_cycles_n, 0);
  a.net->Trial_Final();
  EXPECT_EQ(o->n_dwt_aggs, 0);
  EXPECT_NE(o->recv.FastEl(0)->OwnCn(0, CsConSpec::DWT), 0.0f);
  // the input layer keeps its flags through Init_Acts between trials
  a.net->Trial_Init();
  EXPECT_TRUE(a.in->ext_flag & Unit::EXT);
  EXPECT_EQ(a.net->phase, CsNetwork::MINUS_PHASE);
}

TEST(CsNetworkTrial, TestModeAggregatesNothing) {
  Assoc a;
  a.BuildAll();
  a.net->train_mode = Network::TEST;
  a.Xor(2);
  a.Trial();
  CsUnit* o = CsFixture::U(a.out, 0);
  EXPECT_EQ(o->n_dwt_aggs, 0);
  EXPECT_EQ(o->recv.FastEl(0)->OwnCn(0, CsConSpec::DWT), 0.0f);
  EXPECT_EQ(o->recv.FastEl(0)->OwnCn(0, CsConSpec::DWT_AGG), 0.0f);
}

TEST(CsNetworkTrial, StochasticAggregationFromStartStats) {
  Assoc a;
  a.BuildAll();
  a.net->deterministic = false;
  a.net->start_stats = 50;
  a.Xor(3);
  a.net->Trial_Init();
  a.net->Settle_Init();
  CsUnit* h = CsFixture::U(a.hid, 0);
  for (int c = 0; c < 60; ++c) {
    a.net->cycle = c;
    a.net->Cycle_Run();
    EXPECT_EQ(h->n_dwt_aggs, c < 50 ? 0 : c - 49) << "cycle " << c;
  }
  a.net->Settle_Final();   // no extra aggregation in stochastic mode
  EXPECT_EQ(h->n_dwt_aggs, 10);
}

TEST(CsNetworkEdit, StartStatsBeyondCycleMax) {
  struct Case {
    int cycle_max, start_stats;
    bool deterministic;
    int want, errors;
  } cases[] = {{40, 50, false, 30, 1}, {5, 50, false, 0, 1}, {40, 50, true, 50, 0}, {100, 50, false, 50, 0}};
  for (const Case& c : cases) {
    CsFixture f;
    taMsgCapture cap;
    f.net->cycle_max = c.cycle_max;
    f.net->start_stats = c.start_stats;
    f.net->deterministic = c.deterministic;
    f.net->UpdateAfterEdit();
    EXPECT_EQ(f.net->start_stats, c.want);
    EXPECT_EQ(cap.errors(), c.errors);
    if (c.errors) {
      EXPECT_TRUE(cap.Last().contains("start_stats is > cycle_max -- won't work -- setting to cycle_max -10 -- "
                                      "might want to set to desired value"));
    }
  }
}

TEST(CsNetworkCycle, AsyncWithNoUpdatesChangesNothing) {
  Assoc a;
  a.BuildAll();
  a.Xor(1);
  a.net->Trial_Init();
  a.net->Settle_Init();
  a.net->cycle = 0;
  a.net->Cycle_Run();   // synchronous: some da values
  a.net->update_mode = CsNetwork::ASYNCHRONOUS;
  a.net->n_updates = 0;
  std::vector<float> acts;
  float mx = 0.0f;
  for (int i = 1; i < a.net->units_flat.size; ++i) {
    acts.push_back(a.net->units_flat[i]->act);
    mx = std::max(mx, std::fabs(static_cast<CsUnit*>(a.net->units_flat[i])->da));
  }
  ASSERT_GT(mx, 0.0f);
  a.net->cycle = 1;
  a.net->Cycle_Run();
  for (int i = 1; i < a.net->units_flat.size; ++i) EXPECT_EQ(a.net->units_flat[i]->act, acts[i - 1]);
  EXPECT_FLOAT_EQ(a.net->maxda, mx);
  // with draws the free units move; a lesioned layer is never touched
  a.hid->SetLayerFlag(Layer::LESIONED);
  const float h0 = CsFixture::U(a.hid, 0)->act;
  a.net->n_updates = 50;
  a.net->Cycle_Run();
  EXPECT_EQ(CsFixture::U(a.hid, 0)->act, h0);
}

TEST(CsNetworkStats, AvgCyclesAndCounters) {
  CsFixture f;
  f.net->avg_cycles = 7.0f;
  f.net->Compute_AvgCycles();   // no trials: kept
  EXPECT_EQ(f.net->avg_cycles, 7.0f);
  f.net->cycle = 10;
  f.net->Compute_MinusCycles();
  f.net->cycle = 20;
  f.net->Compute_MinusCycles();
  EXPECT_EQ(f.net->minus_cycles, 20.0f);
  f.net->Compute_AvgCycles();
  EXPECT_EQ(f.net->avg_cycles, 15.0f);
  EXPECT_EQ(f.net->avg_cycles_n, 0);
  EXPECT_EQ(f.net->avg_cycles_sum, 0.0f);
  f.net->phase = CsNetwork::PLUS_PHASE;
  f.net->sample = 3;
  f.net->Init_Counters();
  EXPECT_EQ(f.net->phase, CsNetwork::MINUS_PHASE);
  EXPECT_EQ(f.net->sample, 0);
  f.net->maxda = 2.0f;
  f.net->Init_Stats();
  EXPECT_EQ(f.net->maxda + f.net->avg_cycles, 0.0f);
}

TEST(CsNetworkTrial, BetweenPhasesDoNothingKeepsMinusState) {
  Assoc a;
  a.BuildAll();
  a.net->between_phases = CsNetwork::DO_NOTHING;
  a.Xor(1);
  a.net->Trial_Init();
  a.Settle();
  const float h = CsFixture::U(a.hid, 1)->act;
  a.net->Trial_UpdatePhase();
  a.net->Settle_Init();
  EXPECT_EQ(CsFixture::U(a.hid, 1)->act, h);
  // INIT_STATE starts the plus phase from rest
  a.net->between_phases = CsNetwork::INIT_STATE;
  a.net->Settle_Init();
  EXPECT_EQ(CsFixture::U(a.hid, 1)->act, 0.0f);
}

TEST(CsNetworkLearn, LearnsXor) {
  Assoc a(2, 4, 1);
  CsFixture::USpec(a.hid)->step = 0.2f;
  CsFixture::USpec(a.hid)->UpdateAfterEdit();
  CsConSpec* cs = CsFixture::CSpec(a.ih);
  cs->lrate = 0.5f;
  cs->rnd.var = 1.0;
  cs->UpdateAfterEdit();
  a.net->cycle_max = 60;
  a.BuildAll(3);
  float err = 0.0f;
  int epoch = 0;
  for (; epoch < 500; ++epoch) {
    err = 0.0f;
    for (int p = 0; p < 4; ++p) {
      a.Xor(p);
      a.Trial();
      a.net->Compute_Weights();
      err += a.Err();
    }
    if (err < 0.2f) break;
  }
  EXPECT_LT(err, 0.2f) << "epochs " << epoch;
  EXPECT_GT(epoch, 0);   // the fresh network does not already solve it
  // and the test pass agrees: every output on the right side of zero
  a.net->train_mode = Network::TEST;
  for (int p = 0; p < 4; ++p) {
    a.Xor(p);
    a.Trial();
    CsUnit* o = CsFixture::U(a.out, 0);
    EXPECT_GT(o->act_m * o->targ, 0.0f) << "pattern " << p;
  }
}

TEST(CsNetworkClamp, HardFastClampPrecomputesClampedNetInput) {
  Assoc a;
  a.BuildAll();
  a.Xor(1);
  a.net->Trial_Init();
  a.net->Settle_Init();
  CsUnit* h = CsFixture::U(a.hid, 0);
  RecvCons* from_in = h->recv.FastEl(0);
  RecvCons* from_out = h->recv.FastEl(1);
  float want = 0.0f;
  for (int i = 0; i < from_in->size; ++i)
    want += from_in->OwnCn(i, CsConSpec::WT) * a.net->units_flat[from_in->UnIdxArray()[i]]->act;
  EXPECT_NEAR(h->clmp_net, want, 1e-6f);
  EXPECT_FLOAT_EQ(CsFixture::U(a.in, 0)->act, 0.9f);   // clamped at settle start
  // the per-cycle net input adds only the free senders, the bias and clmp_net
  CsFixture::U(a.out, 0)->act = 0.5f;
  h->Compute_Netin(a.net);
  const float from_o = from_out->Cn(0, CsConSpec::WT, a.net) * 0.5f;
  EXPECT_NEAR(h->net, from_o + h->bias.OwnCn(0, CsConSpec::WT) + want, 1e-5f);
  // input units are skipped
  CsFixture::U(a.in, 0)->net = 123.0f;
  CsFixture::U(a.in, 0)->Compute_Netin(a.net);
  EXPECT_EQ(CsFixture::U(a.in, 0)->net, 123.0f);
}

// Stochastic units under threads: with the activation pass spread over tasks the draws came
// from each task's generator in the order the tasks took their units; a seeded Boltzmann run is
// now the same for any thread count.
TEST(CsNetworkThreads, BoltzmannRunIsTheSameForAnyThreadCount) {
  auto run = [](int n_threads) {
    Assoc a(2, 24, 4);
    a.net->threads.n_threads = n_threads;
    a.net->threads.min_units = 1;
    a.net->threads.compute_thr = 0.0f;   // spread even the cheap activation pass
    a.net->threads.nibble_chunk = 2;
    auto* b = a.NewSpec<BoltzUnitSpec>();
    EXPECT_TRUE(a.hid->SetUnitSpec(b));
    EXPECT_TRUE(a.out->SetUnitSpec(b));
    a.net->deterministic = false;
    a.net->cycle_max = 20;
    a.net->start_stats = 5;
    a.BuildAll(9);
    std::vector<float> v;
    for (int p = 0; p < 4; ++p) {
      a.SetInput(a.in, {p & 1 ? 0.9f : -0.9f, p & 2 ? 0.9f : -0.9f});
      a.SetTarget(a.out, {0.9f, -0.9f, 0.9f, -0.9f});
      a.Trial();
      a.net->Compute_Weights();
      for (Layer* l : {a.hid, a.out})
        for (int i = 0; i < l->units.leaves; ++i) v.push_back(CsFixture::U(l, i)->act_m);
    }
    for (int i = 0; i < a.out->units.leaves; ++i) {
      const RecvCons* cg = CsFixture::U(a.out, i)->recv.FastEl(0);
      for (int k = 0; k < cg->size; ++k) v.push_back(cg->OwnCn(k, CsConSpec::WT));
    }
    return v;
  };
  const std::vector<float> one = run(1);
  for (int n : {2, 4}) {
    const std::vector<float> many = run(n);
    ASSERT_EQ(many.size(), one.size());
    EXPECT_EQ(std::memcmp(many.data(), one.data(), one.size() * sizeof(float)), 0) << n << " threads";
  }
}

// Several settlings per trial (the programs' samples) start each minus phase with the target
// layer free again: the second sample's minus phase equals the first's in a deterministic net.
TEST(CsNetworkTrial, EverySampleStartsTheMinusPhaseWithTheTargetLayerFree) {
  Assoc a(2, 4, 1);
  a.BuildAll(4);
  a.Xor(1);
  std::vector<float> m[2];
  for (int s = 0; s < 2; ++s) {
    a.Phases();
    for (Layer* l : {a.hid, a.out})
      for (int i = 0; i < l->units.leaves; ++i) m[s].push_back(CsFixture::U(l, i)->act_m);
    EXPECT_TRUE(a.out->ext_flag & Unit::EXT) << "plus phase: the targets are clamped";
  }
  EXPECT_EQ(m[0], m[1]);
  // the layer flag goes with its units: hidden units sum the free output units every cycle
  a.net->Trial_Init();
  a.net->Settle_Init();
  EXPECT_FALSE(a.out->ext_flag & Unit::EXT);
}

// Weights of reciprocal projections start symmetric (w from o to h equals w from h to o), and
// contrastive learning, symmetric in its two units, keeps them so.
TEST(CsNetworkLearn, ReciprocalWeightsStartAndStaySymmetric) {
  Assoc a(2, 4, 2);
  a.BuildAll(6);
  auto check = [&](const char* when) {
    for (int h = 0; h < 4; ++h)
      for (int o = 0; o < 2; ++o) {
        Unit* hu = CsFixture::U(a.hid, h);
        Unit* ou = CsFixture::U(a.out, o);
        const RecvCons* oh = ou->recv.FastEl(0);
        const RecvCons* ho = hu->recv.FastEl(1);
        const int i = oh->FindConFromIdx(hu), j = ho->FindConFromIdx(ou);
        ASSERT_GE(i, 0);
        ASSERT_GE(j, 0);
        EXPECT_FLOAT_EQ(oh->Cn(i, CsConSpec::WT, a.net), ho->Cn(j, CsConSpec::WT, a.net))
            << when << " " << h << " " << o;
      }
  };
  check("after Init_Weights");
  for (int p = 0; p < 4; ++p) {
    a.Xor(p);
    a.SetTarget(a.out, {p & 1 ? 0.9f : -0.9f, p & 2 ? 0.9f : -0.9f});
    a.Trial();
    a.net->Compute_Weights();
  }
  check("after learning");
}

// The Bp network: default object types, the trial's passes, learning XOR, test mode.

#include <algorithm>
#include <cmath>
#include <vector>

#include "bp_fixture.h"
#include "BpCon.h"
#include "BpRecvCons.h"
#include "BpSendCons.h"
#include "ActFlatPass.h"
#include "HebbBpConSpec.h"
#include "RandomPrjnSpec.h"
#include "SendCons.h"
#include "taMsgSink.h"

namespace {

struct Xor : BpFixture {
  BpLayer* in = nullptr;
  BpLayer* hid = nullptr;
  BpLayer* out = nullptr;
  Projection* ih = nullptr;
  Projection* ho = nullptr;
  Xor(int n_hid = 3) {
    in = AddLayer("Input", 2);
    hid = AddLayer("Hidden", n_hid);
    out = AddLayer("Output", 1);
    ih = AddPrjn(hid, in);
    ho = AddPrjn(out, hid);
  }
  void Pattern(int p) {
    const float a = (float)(p & 1), b = (float)((p >> 1) & 1);
    SetInput(in, {a, b});
    SetTarget(out, {a != b ? 1.0f : 0.0f});
  }
  // one epoch of on-line training, returns the summed squared error
  float Epoch() {
    float sse = 0.0f;
    for (int p = 0; p < 4; ++p) {
      Pattern(p);
      net->Trial_Run();
      net->Compute_Weights();
      const float d = U(out, 0)->targ - U(out, 0)->act;
      sse += d * d;
    }
    net->epoch++;
    return sse;
  }
};

TEST(BpNetwork, MakesBpObjects) {
  Xor x;
  x.BuildAll();
  EXPECT_TRUE(x.net->null_unit->InheritsFrom(BpUnit::StatTypeDef()));
  EXPECT_TRUE(x.hid->units.Leaf(0)->InheritsFrom(BpUnit::StatTypeDef()));
  EXPECT_TRUE(x.hid->unit_spec.SPtr()->InheritsFrom(BpUnitSpec::StatTypeDef()));
  EXPECT_TRUE(x.ih->con_spec.SPtr()->InheritsFrom(BpConSpec::StatTypeDef()));
  EXPECT_EQ(x.ih->con_type, BpCon::StatTypeDef());
  Unit* h = x.hid->units.Leaf(0);
  ASSERT_EQ(h->recv.size, 1);
  EXPECT_TRUE(h->recv.FastEl(0)->InheritsFrom(BpRecvCons::StatTypeDef()));
  EXPECT_EQ(h->recv.FastEl(0)->NConVars(), 3);
  EXPECT_TRUE(x.in->units.Leaf(0)->send.FastEl(0)->InheritsFrom(BpSendCons::StatTypeDef()));
  EXPECT_EQ(h->bias.size, 1);
  EXPECT_EQ(h->bias.con_type, BpCon::StatTypeDef());
  ConSpec* bs = x.USpec(x.hid)->bias_spec.SPtr();
  ASSERT_NE(bs, nullptr);
  EXPECT_TRUE(bs->InheritsFrom(BpConSpec::StatTypeDef()));
}

TEST(BpNetwork, LearnsXor) {
  Xor x(4);
  x.BuildAll(3);
  BpConSpec* cs = x.CSpec(x.ih);
  cs->lrate = 0.5f;
  cs->momentum = 0.9f;
  cs->UpdateAfterEdit();
  BpConSpec* bs = static_cast<BpConSpec*>(x.USpec(x.hid)->bias_spec.SPtr());
  if (bs != cs) {
    bs->lrate = 0.5f;
    bs->momentum = 0.9f;
    bs->UpdateAfterEdit();
  }
  float sse = 4.0f;
  int ep = 0;
  for (; ep < 3000 && sse > 0.04f; ++ep) sse = x.Epoch();
  EXPECT_LE(sse, 0.04f) << "after " << ep << " epochs";
  // a test pass over the four patterns gives the right side of 0.5 for each
  x.net->train_mode = Network::TEST;
  for (int p = 0; p < 4; ++p) {
    x.Pattern(p);
    x.net->Trial_Run();
    const bool want = ((p & 1) != 0) != (((p >> 1) & 1) != 0);
    EXPECT_EQ(x.U(x.out, 0)->act > 0.5f, want) << "pattern " << p;
  }
}

// 1 input -> 1 hidden -> 1 output; Build sets the weights 0.5 and -1 and the biases 0.1 and 0.2
struct Chain : BpFixture {
  BpLayer* in = AddLayer("in", 1);
  BpLayer* hid = AddLayer("hid", 1);
  BpLayer* out = AddLayer("out", 1);
  BpUnit* h = nullptr;
  BpUnit* o = nullptr;
  Chain() {
    AddPrjn(hid, in);
    AddPrjn(out, hid);
  }
  void Build() {
    BuildAll();
    h = U(hid, 0);
    o = U(out, 0);
    h->recv.FastEl(0)->OwnCn(0, BaseCons::WT) = 0.5f;
    o->recv.FastEl(0)->OwnCn(0, BaseCons::WT) = -1.0f;
    h->bias.OwnCn(0, BaseCons::WT) = 0.1f;
    o->bias.OwnCn(0, BaseCons::WT) = 0.2f;
  }
};

TEST(BpNetwork, TrialMatchesHandComputedBackprop) {
  Chain f;
  f.Build();
  BpUnit* h = f.h;
  BpUnit* o = f.o;
  f.SetInput(f.in, {1.0f});
  f.SetTarget(f.out, {1.0f});
  f.net->Trial_Run();
  auto sig = [](float x) { return 1.0f / (1.0f + std::exp(-x)); };
  const float ha = sig(0.6f);
  const float oa = sig(-ha + 0.2f);
  EXPECT_NEAR(h->act, ha, 1e-6);
  EXPECT_NEAR(o->act, oa, 1e-6);
  const float o_dedn = (1.0f - oa) * oa * (1.0f - oa);
  EXPECT_NEAR(o->dEdNet, o_dedn, 1e-6);
  EXPECT_NEAR(h->dEdA, -1.0f * o_dedn, 1e-6);
  EXPECT_NEAR(h->dEdNet, -o_dedn * ha * (1.0f - ha), 1e-6);
  EXPECT_NEAR(o->recv.FastEl(0)->OwnCn(0, BaseCons::DWT), o_dedn * ha, 1e-6);
  EXPECT_NEAR(h->recv.FastEl(0)->OwnCn(0, BaseCons::DWT), h->dEdNet * 1.0f, 1e-6);
  EXPECT_NEAR(o->bias.OwnCn(0, BaseCons::DWT), o_dedn, 1e-6);
  // the trial does not change weights; the update applies lrate 0.2 and clears dwt
  EXPECT_FLOAT_EQ(o->recv.FastEl(0)->OwnCn(0, BaseCons::WT), -1.0f);
  f.net->Compute_Weights();
  EXPECT_NEAR(o->recv.FastEl(0)->OwnCn(0, BaseCons::WT), -1.0f + 0.2f * o_dedn * ha, 1e-6);
  EXPECT_NEAR(o->recv.FastEl(0)->OwnCn(0, BpConSpec::PDW), o_dedn * ha, 1e-6);
  EXPECT_EQ(o->recv.FastEl(0)->OwnCn(0, BaseCons::DWT), 0.0f);
  EXPECT_NEAR(o->bias.OwnCn(0, BaseCons::WT), 0.2f + 0.2f * o_dedn, 1e-6);
  // input units never learn: their err and dEdA are left alone by the dEdA step
  BpUnit* iu = f.U(f.in, 0);
  EXPECT_EQ(iu->dEdA, 0.0f);
}

// The same chain with an activation range of -1..1, sigmoid gain 2 and offset 0.5 on the
// hidden and output units: act = min + range S(g (net - off)), dEdNet = g dEdA (act - min)
// (max - act) scale, through the network's own passes.
TEST(BpNetwork, TrialFollowsTheRangeGainAndOffsetOfTheUnitSpec) {
  Chain f;
  auto* us = f.NewSpec<BpUnitSpec>();
  us->act_range.Set(-1.0f, 1.0f);
  us->sig.gain = 2.0f;
  us->sig.off = 0.5f;
  us->UpdateAfterEdit();
  ASSERT_TRUE(f.hid->SetUnitSpec(us));
  ASSERT_TRUE(f.out->SetUnitSpec(us));
  f.Build();
  BpUnit* h = f.h;
  BpUnit* o = f.o;
  f.SetInput(f.in, {1.0f});
  f.SetTarget(f.out, {0.5f});
  f.net->Trial_Run();
  auto act = [](float net) { return -1.0f + 2.0f / (1.0f + std::exp(-2.0f * (net - 0.5f))); };
  auto deriv = [](float a) { return 2.0f * (a + 1.0f) * (1.0f - a) * 0.5f; };
  const float ha = act(0.6f), oa = act(-ha + 0.2f);
  EXPECT_NEAR(h->act, ha, 1e-6);
  EXPECT_NEAR(o->act, oa, 1e-6);
  const float o_dedn = (0.5f - oa) * deriv(oa);   // squared error: dEdA = targ - act
  EXPECT_NEAR(o->dEdNet, o_dedn, 1e-6);
  EXPECT_NEAR(h->dEdNet, -o_dedn * deriv(ha), 1e-6);
  EXPECT_NEAR(o->recv.FastEl(0)->OwnCn(0, BaseCons::DWT), o_dedn * ha, 1e-6);
  EXPECT_NEAR(h->recv.FastEl(0)->OwnCn(0, BaseCons::DWT), -o_dedn * deriv(ha), 1e-6);
}

TEST(BpNetwork, TestModeKeepsDwtAndRecomputesError) {
  Xor x;
  x.BuildAll();
  x.net->train_mode = Network::TEST;
  x.Pattern(1);
  x.net->Trial_Run();
  BpUnit* o = x.U(x.out, 0);
  for (int i = 0; i < x.hid->units.leaves; ++i)
    EXPECT_EQ(x.U(x.hid, i)->recv.FastEl(0)->OwnCn(0, BaseCons::DWT), 0.0f);
  const float d = o->targ - o->act;
  EXPECT_NEAR(o->err, d * d, 1e-6);
  EXPECT_NEAR(o->dEdA, d, 1e-6);   // the error term alone
  EXPECT_NE(x.U(x.hid, 0)->dEdNet, 0.0f);   // the backward pass still ran
}

TEST(BpNetwork, ComputeErrorSkipsLesioned) {
  Xor x;
  x.BuildAll();
  x.Pattern(1);
  x.net->Compute_NetinAct();
  BpUnit* o = x.U(x.out, 0);
  o->Lesion();
  o->err = 5.0f;
  x.net->Compute_Error();
  EXPECT_EQ(o->err, 5.0f);
  o->UnLesion();
  x.out->Lesion();
  o->err = 5.0f;
  x.net->Compute_Error();
  EXPECT_EQ(o->err, 5.0f);
  x.out->UnLesion();
  x.Pattern(1);   // lesioning cleared the input data
  x.net->Compute_Error();
  EXPECT_NE(o->err, 5.0f);
}

TEST(BpNetwork, SetCurLrateFollowsEpochAndSkipsLesionedLayers) {
  Xor x;
  x.BuildAll();
  // a spec of its own for the output projection
  BpConSpec* cs = x.CSpec(x.ho);
  BpConSpec* own = static_cast<BpConSpec*>(cs->children.NewEl(1, nullptr));
  x.ho->SetConSpec(own);
  ASSERT_EQ(x.CSpec(x.ho), own);
  own->lrate = 1.0f;
  own->LogLrateSched(10, 3);
  x.net->epoch = 25;
  x.out->Lesion();
  ASSERT_TRUE(x.out->lesioned());
  own->cur_lrate = 1.0f;
  x.net->SetCurLrate();
  EXPECT_FLOAT_EQ(own->cur_lrate, 1.0f);   // untouched: its only receiver is lesioned
  x.out->UnLesion();
  x.net->SetCurLrate();
  EXPECT_FLOAT_EQ(own->cur_lrate, 0.2f);
}

TEST(BpNetwork, DmemWarningResets) {
  BpFixture f;
  taMsgCapture cap;
  f.net->dmem_nprocs = 4;
  f.net->UpdateAfterEdit();
  EXPECT_EQ(f.net->dmem_nprocs, 1);
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Contains("dmem_nprocs was set back to 1 for you."));
}

TEST(BpNetwork, OutputFirstOrderReadsStaleSenders) {
  // layers listed output first: the output sees the hidden layer's previous activation
  BpFixture f;
  BpLayer* out = f.AddLayer("out", 1);
  BpLayer* in = f.AddLayer("in", 1);
  f.AddPrjn(out, in);
  f.BuildAll();
  f.U(out, 0)->recv.FastEl(0)->OwnCn(0, BaseCons::WT) = 1.0f;
  f.U(out, 0)->bias.OwnCn(0, BaseCons::WT) = 0.0f;
  f.SetInput(in, {1.0f});
  f.net->Compute_NetinAct();
  EXPECT_FLOAT_EQ(f.U(out, 0)->net, 0.0f);   // in's act was still 0
  f.net->Compute_NetinAct();
  EXPECT_FLOAT_EQ(f.U(out, 0)->net, 1.0f);
}

TEST(BpNetwork, CopyKeepsFlag) {
  BpFixture f;
  f.net->bp_to_inputs = true;
  BpNetwork* n2 = static_cast<BpNetwork*>(f.group->New(1, BpNetwork::StatTypeDef()));
  n2->Copy(*f.net);
  EXPECT_TRUE(n2->bp_to_inputs);
}

}  // namespace

namespace {

// the four passes give the same values on worker threads as on the calling thread; the wide
// case (2200 units) also runs the walks over the units (learning rates, error array, bias
// changes) and the blocks of the backward pass and of the weight update on the tasks
struct ThreeLayers {
  int in_x, in_y, hid_x, hid_y, out_x, out_y;
};

TEST(BpNetwork, ThreadedTrialMatchesSingleThread) {
  auto run = [](const ThreeLayers& g, int n_threads) {
    BpFixture f;
    f.net->threads.n_threads = n_threads;
    f.net->threads.min_units = 1;
    BpLayer* in = f.AddLayer("in", g.in_x, g.in_y);
    BpLayer* hid = f.AddLayer("hid", g.hid_x, g.hid_y);
    BpLayer* out = f.AddLayer("out", g.out_x, g.out_y);
    f.AddPrjn(hid, in);
    f.AddPrjn(out, hid);
    f.BuildAll(7);
    f.CSpec(out->projections.FastEl(0))->momentum = 0.5f;
    std::vector<float> iv(g.in_x * g.in_y), tv(g.out_x * g.out_y);
    for (int i = 0; i < (int)iv.size(); ++i) iv[i] = (i % 3) ? 1.0f : 0.0f;
    for (int i = 0; i < (int)tv.size(); ++i) tv[i] = (i % 2) ? 1.0f : 0.0f;
    f.SetInput(in, iv);
    f.SetTarget(out, tv);
    for (int t = 0; t < 3; ++t) {
      f.net->Trial_Run();
      f.net->Compute_Weights();
    }
    f.net->Trial_Run();
    std::vector<float> vals;
    for (int fi = 1; fi < f.net->units_flat.size; ++fi) {
      BpUnit* u = static_cast<BpUnit*>(f.net->UnFmIdx(fi));
      vals.insert(vals.end(), {u->act, u->dEdA, u->dEdNet, u->bias.OwnCn(0, BaseCons::WT), u->bias.OwnCn(0, BaseCons::DWT)});
      for (RecvCons* cg : u->recv)
        for (int i = 0; i < cg->size; ++i) {
          vals.push_back(cg->OwnCn(i, BaseCons::WT));
          vals.push_back(cg->OwnCn(i, BaseCons::DWT));
        }
    }
    return vals;
  };
  for (const ThreeLayers& g : {ThreeLayers{8, 8, 8, 8, 4, 4}, ThreeLayers{40, 30, 40, 20, 20, 10}}) {
    SCOPED_TRACE(testing::Message() << g.in_x * g.in_y << "-" << g.hid_x * g.hid_y << "-" << g.out_x * g.out_y);
    const std::vector<float> one = run(g, 1);
    const std::vector<float> four = run(g, 4);
    ASSERT_EQ(one.size(), four.size());
    EXPECT_TRUE(one == four);
  }
}

}  // namespace

namespace {

// A network wide enough that the backward pass gathers on the tasks (hid -> hid2 is full
// and dense), with a random projection beside it that takes the per-sender path.
struct WideBp {
  BpFixture f;
  BpLayer *in, *hid, *hid2, *out;
  explicit WideBp(int n_threads) {
    f.net->threads.n_threads = n_threads;
    f.net->threads.min_units = 1;
    f.net->threads.nibble_chunk = 3;   // many small chunks: tasks interleave
    in = f.AddLayer("in", 8, 8);
    hid = f.AddLayer("hid", 16, 8);
    hid2 = f.AddLayer("hid2", 16, 10);
    out = f.AddLayer("out", 8, 4);
    f.AddPrjn(hid, in);
    f.AddPrjn(hid2, hid);
    f.AddPrjn(out, hid2);
    Projection* rp = f.AddPrjn(out, hid);
    rp->spec.type = RandomPrjnSpec::StatTypeDef();
    rp->spec.GetSpecOfType(false);
    static_cast<RandomPrjnSpec*>(rp->GetPrjnSpec())->p_con = 0.4f;
    MTRnd::GetRnd()->seed(5);   // the random pattern is drawn while connecting
    f.BuildAll(11);
    std::vector<float> iv(64), tv(32);
    for (int i = 0; i < 64; ++i) iv[i] = (i % 3) ? 0.9f : 0.1f;
    for (int i = 0; i < 32; ++i) tv[i] = (i % 2) ? 1.0f : 0.0f;
    f.SetInput(in, iv);
    f.SetTarget(out, tv);
  }
};

// dEdA of each hidden unit is the weighted sum of its receivers' dEdNet over every sending
// group, whether the dense gather or the per-sender loop made it
TEST(BpNetwork, BackwardPassSumsEachSendersErrorsOverAllItsGroups) {
  WideBp w(4);
  w.f.net->Trial_Run();
  Network* net = w.f.net;
  int n_checked = 0;
  for (Layer* lay : {(Layer*)w.hid, (Layer*)w.hid2}) {
    FOREACH_LEAF(Unit, u, lay->units) {
      double ref = 0.0, mag = 0.0;
      for (SendCons* sc : u->send)
        for (int i = 0; i < sc->size; ++i) {
          const double t = (double)sc->Cn(i, BaseCons::WT, net) * static_cast<BpUnit*>(sc->Un(i, net))->dEdNet;
          ref += t;
          mag += std::fabs(t);
        }
      const float got = static_cast<BpUnit*>(u)->dEdA;
      EXPECT_NEAR(got, ref, 1e-6 * mag + 1e-9) << u->GetPath();
      ++n_checked;
    }
  }
  EXPECT_EQ(n_checked, 128 + 160);
  // hid's full projection went through the dense gather, its random one through the loop
  BpNetwork* bnet = w.f.net;
  Unit* h0 = w.hid->units.Leaf(0);
  int n_gathered = 0, n_looped = 0;
  for (SendCons* sc : h0->send)
    (static_cast<BpSendCons*>(sc)->gather_gen == bnet->gather_gen ? n_gathered : n_looped)++;
  EXPECT_EQ(n_gathered, 1);
  EXPECT_EQ(n_looped, 1);
  // the error reached the hidden layer at all
  EXPECT_NE(static_cast<BpUnit*>(w.hid->units.Leaf(5))->dEdA, 0.0f);
}

TEST(BpNetwork, TrialsGiveTheSameBitsOnOneTwoFourAndEightThreads) {
  auto run = [](int n_threads) {
    WideBp w(n_threads);
    for (int t = 0; t < 3; ++t) {
      w.f.net->Trial_Run();
      w.f.net->Compute_Weights();
    }
    std::vector<float> vals;
    for (int fi = 1; fi < w.f.net->units_flat.size; ++fi) {
      BpUnit* u = static_cast<BpUnit*>(w.f.net->UnFmIdx(fi));
      vals.push_back(u->act);
      vals.push_back(u->net);
      vals.push_back(u->dEdA);
      vals.push_back(u->dEdNet);
      for (RecvCons* cg : u->recv)
        for (int i = 0; i < cg->size; ++i) vals.push_back(cg->OwnCn(i, BaseCons::WT));
    }
    return vals;
  };
  const std::vector<float> one = run(1);
  for (int n : {2, 4, 8}) {
    SCOPED_TRACE(n);
    const std::vector<float> got = run(n);
    ASSERT_EQ(got.size(), one.size());
    size_t first = 0;
    while (first < got.size() && got[first] == one[first]) ++first;
    EXPECT_EQ(first, got.size()) << "first difference at value " << first;
  }
}


// A training trial makes the weight changes of the rows its backward pass reads in that same
// pass; the result is what the three separate steps give, bit for bit, also for groups the
// pass cannot take (a Hebbian spec, a random projection), a lesioned receiver and a clamped one.
TEST(BpNetwork, TrainingTrialMakesTheSameWeightChangesAsTheSeparateSteps) {
  auto make = [](WideBp& w) {
    auto* hebb = static_cast<BpConSpec*>(w.f.net->specs.NewEl(1, HebbBpConSpec::StatTypeDef()));
    Projection* ih = w.hid->projections.FastEl(0);
    ASSERT_TRUE(ih->SetConSpec(hebb));
    w.hid2->units.Leaf(3)->Lesion();
    // clamped: an error left from before gives it a dEdNet, but it learns nothing
    BpUnit* clamped = static_cast<BpUnit*>(w.hid2->units.Leaf(7));
    clamped->ext_flag = Unit::EXT;
    clamped->dEdA = 0.5f;
    clamped->ext = 0.4f;
  };
  auto dwts = [](WideBp& w) {
    std::vector<float> v;
    for (int fi = 1; fi < w.f.net->units_flat.size; ++fi) {
      Unit* u = w.f.net->UnFmIdx(fi);
      for (RecvCons* cg : u->recv)
        for (int i = 0; i < cg->size; ++i) v.push_back(cg->OwnCn(i, BaseCons::DWT));
      if (u->bias.size > 0) v.push_back(u->bias.OwnCn(0, BaseCons::DWT));
    }
    return v;
  };
  WideBp a(1), b(1);
  make(a);
  make(b);
  a.f.net->Trial_Run();
  b.f.net->SetCurLrate();
  b.f.net->Compute_NetinAct();
  b.f.net->Compute_dEdA_dEdNet();
  b.f.net->Compute_dWt();
  const std::vector<float> fused = dwts(a), separate = dwts(b);
  ASSERT_EQ(fused.size(), separate.size());
  EXPECT_EQ(fused, separate);
  EXPECT_NE(std::count(fused.begin(), fused.end(), 0.0f), (long)fused.size());

  // which projections the backward pass took: the full Bp ones, not the Hebbian or random one
  WideBp c(1);
  make(c);
  BpNetwork* net = c.f.net;
  net->Compute_NetinAct();
  net->fuse_dwt = true;
  net->dwt_done.clear();
  {
    ActFlatPass fp(net);
    net->Compute_dEdA_dEdNet();
  }
  net->fuse_dwt = false;
  std::vector<taString> took;
  for (const Projection* p : net->dwt_done) took.push_back(p->layer->name + "<-" + p->from->name);
  EXPECT_EQ(took, (std::vector<taString>{"out<-hid2", "hid2<-hid"}));
}


// The network's weight update over whole projection blocks equals the unit-by-unit step bit
// for bit: groups whose spec has limits go through the spec, lesioned and clamped units keep
// their values, biases learn.
TEST(BpNetwork, WeightUpdateOverBlocksEqualsTheUnitSteps) {
  auto make = [](WideBp& w) {
    BpConSpec* base = w.f.CSpec(w.hid2->projections.FastEl(0));
    base->momentum = 0.5f;
    base->momentum_type = BpConSpec::AFTER_LRATE;
    base->UpdateAfterEdit();
    auto* lim = static_cast<BpConSpec*>(w.f.net->specs.NewEl(1, BpConSpec::StatTypeDef()));
    lim->wt_limits.type = WeightLimits::MIN_MAX;
    lim->wt_limits.min = -0.05f;
    lim->wt_limits.max = 0.05f;
    EXPECT_TRUE(w.out->projections.FastEl(0)->SetConSpec(lim));
    for (int t = 0; t < 2; ++t) {
      w.f.net->Trial_Run();
      w.f.net->Compute_Weights();
    }
    w.f.net->Trial_Run();
    // after learning, so that their momentum would move them
    w.hid2->units.Leaf(3)->Lesion();
    w.hid2->units.Leaf(7)->ext_flag = Unit::EXT;
  };
  auto vals = [](WideBp& w) {
    std::vector<float> v;
    for (int fi = 1; fi < w.f.net->units_flat.size; ++fi) {
      Unit* u = w.f.net->UnFmIdx(fi);
      for (RecvCons* cg : u->recv)
        for (int i = 0; i < cg->size; ++i)
          for (int var = 0; var < cg->NConVars(); ++var) v.push_back(cg->OwnCn(i, var));
      for (int var = 0; var < u->bias.NConVars(); ++var) v.push_back(u->bias.OwnCn(0, var));
    }
    return v;
  };
  WideBp a(1), b(1);
  make(a);
  make(b);
  a.f.net->Compute_Weights_impl();
  for (int fi = 1; fi < b.f.net->units_flat.size; ++fi) {
    Unit* u = b.f.net->UnFmIdx(fi);
    if (!u->skips_unit_calls()) u->Compute_Weights(b.f.net, -1);
  }
  const std::vector<float> blocks = vals(a), units = vals(b);
  ASSERT_EQ(blocks.size(), units.size());
  EXPECT_EQ(blocks, units);
}


}  // namespace

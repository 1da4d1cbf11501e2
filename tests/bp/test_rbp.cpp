// Recurrent backpropagation: time averaging, hard and soft clamping, the backward pass of
// clamped units, the state buffers, the connection specs, context units, and a network that
// learns while its units settle over time steps.
#include <cmath>
#include <vector>

#include "NoisyRBpUnitSpec.h"
#include "RBpConSpec.h"
#include "RBpContextSpec.h"
#include "RBpUnit.h"
#include "RBpUnitSpec.h"
#include "SymRBpConSpec.h"
#include "bp_fixture.h"
#include "taMsgSink.h"

namespace {

// layers of RBp units joined by RBp connections
struct RBpNet : BpFixture {
  RBpUnitSpec* us = nullptr;
  RBpConSpec* cs = nullptr;
  RBpNet() {
    us = NewSpec<RBpUnitSpec>();
    cs = NewSpec<RBpConSpec>();
  }
  BpLayer* Lay(const char* nm, int x, int y = 1) {
    BpLayer* l = AddLayer(nm, x, y);
    l->SetUnitSpec(us);
    return l;
  }
  Projection* Prjn(Layer* to, Layer* from) {
    Projection* p = AddPrjn(to, from);
    p->SetConSpec(cs);
    return p;
  }
  static RBpUnit* R(Layer* l, int i) { return static_cast<RBpUnit*>(l->units.Leaf(i)); }
};

float Sig(float x) { return 1.0f / (1.0f + std::exp(-x)); }

}  // namespace

TEST(RBpUnitSpec, TimeAveragingOfNetInputOrActivation) {
  RBpUnitSpec sp;
  RBpUnit u;
  struct Case { RBpUnitSpec::TimeAvgType avg; float dt; float net; float want_net; float want_act; float want_da; };
  // from prv_net 0 and prv_act 0.5 (the state a step starts from)
  const Case cases[] = {
      {RBpUnitSpec::NET_INPUT, 1.0f, 2.0f, 2.0f, Sig(2.0f), 2.0f},
      {RBpUnitSpec::NET_INPUT, 0.5f, 2.0f, 1.0f, Sig(1.0f), 2.0f},
      {RBpUnitSpec::ACTIVATION, 1.0f, 2.0f, 2.0f, Sig(2.0f), Sig(2.0f) - 0.5f},
      {RBpUnitSpec::ACTIVATION, 0.25f, 2.0f, 2.0f, 0.5f + 0.25f * (Sig(2.0f) - 0.5f), Sig(2.0f) - 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "avg " << c.avg << " dt " << c.dt);
    sp.time_avg = c.avg;
    sp.dt = c.dt;
    sp.store_states = false;
    u.prv_net = 0.0f;
    u.act = 0.5f;
    u.net = c.net;
    sp.Compute_Act(&u, nullptr);
    EXPECT_FLOAT_EQ(u.net, c.want_net);
    EXPECT_FLOAT_EQ(u.act, c.want_act);
    EXPECT_FLOAT_EQ(u.da, c.want_da);
    EXPECT_FLOAT_EQ(u.prv_act, 0.5f);
  }
}

TEST(RBpUnitSpec, HardAndSoftClamping) {
  RBpUnitSpec sp;
  sp.store_states = false;
  RBpUnit u;
  u.ext_flag = Unit::EXT;
  // hard clamp at the range ends: a finite net input of about +-13.8 (gain 1, offset 0)
  for (float ext : {0.0f, 1.0f}) {
    u.ext = ext;
    sp.Compute_Act(&u, nullptr);
    EXPECT_EQ(u.act, ext);
    EXPECT_TRUE(std::isfinite(u.net));
    EXPECT_NEAR(std::fabs(u.net), 13.8155f, 0.02f);
    EXPECT_EQ(u.net < 0.0f, ext == 0.0f);
  }
  u.ext = 0.8f;
  sp.Compute_Act(&u, nullptr);
  EXPECT_NEAR(Sig(u.net), 0.8f, 1e-6);
  // soft clamp: each step adds gain x ext to the net input kept from the step before
  sp.soft_clamp = true;
  sp.soft_clamp_gain = 2.0f;
  u.net = 0.5f;
  u.prv_net = 0.5f;
  u.ext = 0.25f;
  sp.Compute_Netin(&u, nullptr);   // an input keeps its net input
  EXPECT_EQ(u.net, 0.5f);
  sp.Compute_Act(&u, nullptr);
  EXPECT_FLOAT_EQ(u.net, 1.0f);
  sp.Compute_Act(&u, nullptr);
  EXPECT_FLOAT_EQ(u.net, 1.5f);
  EXPECT_FLOAT_EQ(u.act, Sig(1.5f));
}

TEST(RBpUnitSpec, HardClampedUnitsCarryNoErrorAndLearnOnlyWhenAsked) {
  RBpNet f;
  BpLayer* in = f.Lay("in", 1);
  BpLayer* out = f.Lay("out", 1);
  f.Prjn(out, in);
  f.Prjn(in, out);   // the input layer receives too, so it has weights to keep
  f.BuildAll();
  RBpUnit* iu = RBpNet::R(in, 0);
  iu->ext_flag = Unit::EXT;
  iu->ext = 1.0f;
  iu->dEdA = 0.7f;
  iu->dEdNet = 0.3f;
  iu->ddE = 0.2f;
  f.us->Compute_dEdNet(iu, f.net);
  EXPECT_EQ(iu->dEdNet, 0.0f);
  EXPECT_EQ(iu->ddE, 0.0f);
  EXPECT_EQ(iu->prv_dEdNet, 0.3f);
  iu->dEdNet = 1.0f;   // as if an error had reached it
  RBpNet::R(out, 0)->prv_act = 1.0f;
  RecvCons* cg = iu->recv.FastEl(0);
  f.us->Compute_dWt(iu, f.net);
  EXPECT_EQ(cg->OwnCn(0, BaseCons::DWT), 0.0f);
  f.us->updt_clamped_wts = true;
  f.us->Compute_dWt(iu, f.net);
  EXPECT_EQ(cg->OwnCn(0, BaseCons::DWT), 1.0f);   // dEdNet x the sender's previous act
}

TEST(RBpUnitSpec, ErrorDerivativeIsAveragedLikeItsQuantity) {
  RBpUnitSpec sp;
  sp.dt = 0.5f;
  RBpUnit u;
  u.act = 0.5f;
  u.dEdA = 1.0f;
  u.prv_dEdA = 0.2f;
  u.dEdNet = 0.1f;   // the previous step's
  sp.time_avg = RBpUnitSpec::NET_INPUT;
  sp.Compute_dEdNet(&u, nullptr);
  const float plain = 1.0f * 0.25f;   // gain x dEdA x act x (1 - act)
  EXPECT_FLOAT_EQ(u.dEdNet, 0.1f + 0.5f * (plain - 0.1f));
  EXPECT_FLOAT_EQ(u.ddE, plain - 0.1f);
  sp.time_avg = RBpUnitSpec::ACTIVATION;
  u.dEdA = 1.0f;
  sp.Compute_dEdNet(&u, nullptr);
  EXPECT_FLOAT_EQ(u.dEdA, 0.2f + 0.5f * 0.8f);
  EXPECT_FLOAT_EQ(u.dEdNet, 0.6f * 0.25f);
  // teacher forcing puts the target in place of the previous activation
  sp.teacher_force = true;
  u.ext_flag = Unit::TARG;
  u.targ = 1.0f;
  sp.Compute_dEdNet(&u, nullptr);
  EXPECT_EQ(u.prv_act, 1.0f);
}

TEST(RBpUnit, StateBuffersStepBackRestoreAndShift) {
  RBpUnit u;
  for (int t = 0; t < 3; ++t) {
    u.ext_flag = t == 1 ? Unit::TARG : Unit::EXT;
    u.targ = 10.0f + t;
    u.ext = 20.0f + t;
    u.act = 30.0f + t;
    u.StoreState();
  }
  const int storage = u.acts.size;
  u.ShiftBuffers(1);
  for (float_CircBuffer* b : {&u.ext_flags, &u.targs, &u.exts, &u.acts}) EXPECT_EQ(b->length, 2);
  // StepBack(0): the current state takes the previous one, the older stored step is loaded
  u.prv_act = 7.0f;
  ASSERT_TRUE(u.StepBack(0));
  EXPECT_EQ(u.act, 7.0f);
  EXPECT_EQ(u.prv_act, 31.0f);
  EXPECT_EQ(u.prv_targ, 11.0f);
  EXPECT_EQ(u.prv_ext, 21.0f);
  EXPECT_EQ(u.prv_ext_flag, Unit::TARG);
  // RestoreState(1): current from the newer step, previous from the older
  ASSERT_TRUE(u.RestoreState(1));
  EXPECT_EQ(u.act, 32.0f);
  EXPECT_EQ(u.ext_flag, Unit::EXT);
  EXPECT_EQ(u.prv_act, 31.0f);
  // the dropped step is still in the storage, but no longer a stored step: refused
  EXPECT_FALSE(u.StepBack(2));
  EXPECT_FALSE(u.RestoreState(2));
  EXPECT_EQ(u.act, 32.0f);
  u.ShiftBuffers(5);   // more than it holds: empty, never a negative length
  EXPECT_EQ(u.acts.length, 0);
  EXPECT_FALSE(u.StepBack(0));

  RBpUnit v;
  v.act = 1.0f;
  v.StoreState();
  v.StoreState();
  v.act = 5.0f;
  v.prv_act = 6.0f;
  // a tick of twice the storage lies beyond it: nothing changes
  EXPECT_FALSE(v.StepBack(2 * v.acts.size));
  EXPECT_FALSE(v.RestoreState(2 * v.acts.size));
  EXPECT_EQ(v.act, 5.0f);
  EXPECT_EQ(v.prv_act, 6.0f);
  // tick 0 at the start has no earlier step: the current state is restored, the previous stays
  EXPECT_FALSE(v.RestoreState(0));
  EXPECT_EQ(v.act, 1.0f);
  EXPECT_EQ(v.prv_act, 6.0f);
  EXPECT_GE(storage, 3);
}

TEST(RBpConSpec, WeightChangeUsesTheSendersPreviousActivation) {
  RBpNet f;
  BpLayer* a = f.Lay("a", 1);
  BpLayer* b = f.Lay("b", 1);
  Projection* ab = f.Prjn(b, a);
  Projection* ba = f.Prjn(a, b);
  f.BuildAll();
  RBpUnit* ua = RBpNet::R(a, 0);
  RBpUnit* ub = RBpNet::R(b, 0);
  ua->prv_act = 0.5f;
  ua->act = 0.9f;
  ua->dEdNet = 0.2f;
  ub->prv_act = 0.25f;
  ub->dEdNet = 0.4f;
  auto dwt = [&](Projection* p, RBpUnit* ru) { return ru->recv.FastEl(p->recv_idx)->OwnCn(0, BaseCons::DWT); };
  auto run = [&](ConSpec* cs) {
    ab->SetConSpec(cs);
    ba->SetConSpec(cs);
    for (RBpUnit* u : {ua, ub}) u->recv.FastEl(0)->OwnCn(0, BaseCons::DWT) = 0.0f;
    cs->Compute_dWt(ub->recv.FastEl(ab->recv_idx), ub, f.net);
    cs->Compute_dWt(ua->recv.FastEl(ba->recv_idx), ua, f.net);
  };
  run(f.cs);
  EXPECT_FLOAT_EQ(dwt(ab, ub), 0.4f * 0.5f);
  EXPECT_FLOAT_EQ(dwt(ba, ua), 0.2f * 0.25f);
  auto* sym = f.NewSpec<SymRBpConSpec>();
  run(sym);
  const float both = 0.5f * (0.4f * 0.5f + 0.2f * 0.25f);
  EXPECT_FLOAT_EQ(dwt(ab, ub), both);
  EXPECT_FLOAT_EQ(dwt(ba, ua), both);
  sym->sym_wt_updt = false;   // then it is the plain rule
  run(sym);
  EXPECT_FLOAT_EQ(dwt(ab, ub), 0.4f * 0.5f);
  EXPECT_FLOAT_EQ(dwt(ba, ua), 0.2f * 0.25f);
}

TEST(RBpContextSpec, CopyContextWithHysteresis) {
  RBpNet f;
  BpLayer* hid = f.Lay("hid", 1);
  BpLayer* ctx = f.AddLayer("ctx", 1);
  auto* cx = f.NewSpec<RBpContextSpec>();
  ASSERT_TRUE(ctx->SetUnitSpec(cx));
  f.Prjn(ctx, hid);
  f.BuildAll();
  RBpUnit* h = RBpNet::R(hid, 0);
  RBpUnit* c = RBpNet::R(ctx, 0);
  h->act = 0.9f;
  c->act = 0.1f;
  struct Case { float hyst; float want; };
  for (const Case& k : {Case{0.0f, 0.9f}, Case{1.0f, 0.9f}, Case{0.25f, 0.75f * 0.9f + 0.25f * 0.9f}}) {
    cx->hysteresis = k.hyst;
    cx->unit_flags = Unit::COMP;
    cx->UpdateAfterEdit();
    c->ext_flag = Unit::NO_EXTERNAL;
    const float before = c->act;
    cx->CopyContext(c);
    EXPECT_FLOAT_EQ(c->act, k.hyst == 1.0f ? before : k.want);
    EXPECT_TRUE(c->HasExtFlag(Unit::COMP));
  }
  // the passes leave a context unit alone (it only stores its state)
  c->act = 0.3f;
  c->net = 4.0f;
  cx->Compute_Netin(c, f.net);
  cx->Compute_Act(c, f.net);
  EXPECT_EQ(c->act, 0.3f);
  EXPECT_EQ(c->net, 4.0f);
  EXPECT_EQ(c->acts.length, 1);
  // a unit with nothing to copy from is left unchanged
  RBpUnit lone;
  lone.act = 0.2f;
  cx->CopyContext(&lone);
  EXPECT_EQ(lone.act, 0.2f);
}

TEST(RBpSpecs, EditChecksReport) {
  taMsgCapture cap;
  RBpUnitSpec sp;
  sp.dt = 1.5f;
  sp.UpdateAfterEdit();
  EXPECT_EQ(cap.Last(), taString("Warning: dt must be in the [0..1] range!"));
  EXPECT_EQ(sp.dt, 1.5f);
  NoisyRBpUnitSpec ns;
  ns.dt = 0.25f;
  ns.UpdateAfterEdit();
  EXPECT_FLOAT_EQ(ns.sqrt_dt, 0.5f);
  RBpContextSpec cx;
  cx.variable = "no_such_var";
  cx.UpdateAfterEdit();
  EXPECT_EQ(cap.Last(), taString("RBpContextSpec: could not find variable: no_such_var in RBpUnit type"));
  RBpUnit u;
  u.act = 0.4f;
  cx.CopyContext(&u);
  EXPECT_EQ(u.act, 0.4f);
}

// XOR, with each pattern held for several time steps while the units settle (dt 0.5); the
// error is backpropagated at the last step and the weights learn from the senders'
// activations of the step before it
TEST(RBpLearning, SettlingNetworkLearnsXor) {
  RBpNet f;
  f.us->dt = 0.5f;
  f.us->store_states = false;
  f.cs->lrate = 0.5f;
  f.cs->momentum = 0.9f;
  f.cs->UpdateAfterEdit();
  BpLayer* in = f.Lay("in", 2);
  BpLayer* hid = f.Lay("hid", 4);
  BpLayer* out = f.Lay("out", 1);
  f.Prjn(hid, in);
  f.Prjn(out, hid);
  f.BuildAll(5);
  auto* bs = static_cast<BpConSpec*>(f.us->bias_spec.SPtr());
  ASSERT_NE(bs, nullptr);
  ASSERT_TRUE(bs->InheritsFrom(RBpConSpec::StatTypeDef()));
  bs->lrate = 0.5f;
  bs->momentum = 0.9f;
  bs->UpdateAfterEdit();
  const int ticks = 8;
  auto trial = [&](int p, bool learn) {
    const float a = (float)(p & 1), b = (float)((p >> 1) & 1);
    f.SetInput(in, {a, b});
    f.SetTarget(out, {a != b ? 1.0f : 0.0f});
    for (int t = 0; t < ticks; ++t) f.net->Compute_NetinAct();
    if (!learn) return RBpNet::R(out, 0)->act;
    for (Layer* l : {(Layer*)hid, (Layer*)out})
      for (int i = 0; i < l->units.leaves; ++i) RBpNet::R(l, i)->InitForBP();
    f.net->Compute_dEdA_dEdNet();
    f.net->Compute_dWt();
    f.net->Compute_Weights();
    return RBpNet::R(out, 0)->act;
  };
  int n_wrong = 4;
  int epoch = 0;
  for (; epoch < 3000 && n_wrong > 0; ++epoch) {
    for (int p = 0; p < 4; ++p) trial(p, true);
    n_wrong = 0;
    for (int p = 0; p < 4; ++p) {
      const bool want = ((p & 1) != 0) != (((p >> 1) & 1) != 0);
      n_wrong += (trial(p, false) > 0.5f) != want;
    }
  }
  EXPECT_EQ(n_wrong, 0) << "after " << epoch << " epochs";
  EXPECT_GT(epoch, 1);
}

// time steps, stored states, the backward pass and the weight update give the same bits on
// worker threads as on the calling thread
TEST(RBpLearning, ThreadedStepsMatchSingleThread) {
  auto run = [](int n_threads) {
    RBpNet f;
    f.net->threads.n_threads = n_threads;
    f.net->threads.min_units = 1;
    f.net->threads.nibble_chunk = 3;
    f.us->dt = 0.5f;
    BpLayer* in = f.Lay("in", 8, 8);
    BpLayer* hid = f.Lay("hid", 8, 8);
    BpLayer* out = f.Lay("out", 4, 4);
    f.Prjn(hid, in);
    f.Prjn(out, hid);
    f.BuildAll(7);
    std::vector<float> iv(64), tv(16);
    for (int i = 0; i < 64; ++i) iv[i] = (i % 3) ? 1.0f : 0.0f;
    for (int i = 0; i < 16; ++i) tv[i] = (i % 2) ? 1.0f : 0.0f;
    f.SetInput(in, iv);
    f.SetTarget(out, tv);
    for (int trial = 0; trial < 3; ++trial) {
      for (int t = 0; t < 4; ++t) f.net->Compute_NetinAct();
      f.net->Compute_dEdA_dEdNet();
      f.net->Compute_dWt();
      f.net->Compute_Weights();
    }
    std::vector<float> vals;
    for (int fi = 1; fi < f.net->units_flat.size; ++fi) {
      RBpUnit* u = static_cast<RBpUnit*>(f.net->UnFmIdx(fi));
      vals.push_back(u->act);
      vals.push_back(u->dEdNet);
      vals.push_back((float)u->acts.length);
      for (RecvCons* cg : u->recv)
        for (int i = 0; i < cg->size; ++i) vals.push_back(cg->OwnCn(i, BaseCons::WT));
    }
    return vals;
  };
  const std::vector<float> one = run(1);
  const std::vector<float> four = run(4);
  ASSERT_EQ(one.size(), four.size());
  EXPECT_EQ(one, four);
}

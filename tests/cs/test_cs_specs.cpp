// Cs unit and connection specs: the activation rules, clamping, ranges, the contrastive
// aggregation and the weight update.

#include <cmath>
#include <memory>

#include "BoltzUnitSpec.h"
#include "CsCon.h"
#include "HebbCsConSpec.h"
#include "IACUnitSpec.h"
#include "LinearCsUnitSpec.h"
#include "SigmoidUnitSpec.h"
#include "ThreshLinCsUnitSpec.h"
#include "cs_fixture.h"
#include "init_steps_check.h"
#include "taMsgSink.h"

namespace {

// Keeps one reference on a heap-made T for the length of a scope. The destructor gives the
// reference back even when a failed ASSERT returns from the test early, so a test never calls
// unRefDone on p itself.
template <typename T>
struct Owned {
  T* p;
  Owned() : p(new T) { taBase::Ref(p); }
  ~Owned() { taBase::unRefDone(p); }
  T* operator->() { return p; }
  T* get() { return p; }
};

// One row of the activation table: the unit's state before a single Compute_Act, and the act and
// da expected after it. make is a function rather than a spec object, so the table owns nothing
// and each row builds its own spec when its turn comes.
struct RuleCase {
  const char* name;
  CsUnitSpec* (*make)();
  float act, net, prv_net;
  float want_act, want_da;
};

CsUnitSpec* MkCs() { return new CsUnitSpec; }
CsUnitSpec* MkSigNet() { return new SigmoidUnitSpec; }
// Averages the activation instead of the net input, which is what the SigmoidUnitSpec from
// MkSigNet does as constructed.
CsUnitSpec* MkSigAct() {
  auto* s = new SigmoidUnitSpec;
  s->time_avg = SigmoidUnitSpec::ACTIVATION;
  return s;
}
CsUnitSpec* MkIac() { return new IACUnitSpec; }
CsUnitSpec* MkLin() { return new LinearCsUnitSpec; }
// The threshold of 0.5 lies between the two nets used in the table: 0.3 stays below it and gives
// act 0, while 1.2 gives 1.2 - 0.5 = 0.7.
CsUnitSpec* MkThr() {
  auto* s = new ThreshLinCsUnitSpec;
  s->threshold = 0.5f;
  return s;
}

}  // namespace

TEST(CsUnitSpecRules, ComputeActTable) {
  CsFixture f;
  // The net is averaged before the sigmoid sees it: 0 + 0.2 * (1 - 0) = 0.2. The logistic of 0.2
  // is about 0.55, which stretches to about 0.1 in the -1..1 range.
  const float sig1 = -1.0f + 2.0f / (1.0f + std::exp(-0.2f));   // sigmoid of net 0.2 into -1..1
  // Worked rows: for "iac excite" the pull is (1 - 0.5) * 1 = 0.5 and the decay 0.5 * 0.2 = 0.1,
  // so da is 0.4 and act becomes 0.5 + 0.1 * 0.4 = 0.54. For "linear" the net moves from 0.4
  // towards 0.6 by step 0.05, giving 0.41, while da reports the whole distance of 0.2.
  const RuleCase cases[] = {
      // inverse logistic: at act 0 the log term is 0, so da = net
      {"cs rest", MkCs, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      {"cs net 1", MkCs, 0.0f, 1.0f, 0.0f, 0.05f, 1.0f},
      // sigmoid NET_INPUT: net time-averaged by step 0.2 from prv_net 0
      {"sigmoid net", MkSigNet, 0.0f, 1.0f, 0.0f, sig1, 1.0f},
      {"sigmoid act", MkSigAct, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      // IAC: at rest with net 0 nothing moves; net 1 pulls towards max by (max - act) * net
      {"iac rest", MkIac, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      {"iac excite", MkIac, 0.5f, 1.0f, 0.0f, 0.5f + 0.1f * (0.5f - 0.5f * 0.2f), 0.5f - 0.1f},
      {"iac inhibit", MkIac, 0.0f, -1.0f, 0.0f, -0.1f, -1.0f},
      {"linear", MkLin, 0.0f, 0.6f, 0.4f, 0.41f, 0.2f},
      {"threshlin below", MkThr, 0.0f, 0.3f, 0.0f, 0.0f, 0.3f},
      {"threshlin above", MkThr, 0.0f, 1.2f, 1.2f, 0.7f, 0.0f},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    CsUnitSpec* sp = c.make();
    taBase::Ref(sp);
    // A new unit for each row, so flags and activations from the row before cannot leak in.
    CsUnit u;
    u.act = c.act;
    u.net = c.net;
    u.prv_net = c.prv_net;
    sp->Compute_Act(&u, f.net);
    EXPECT_NEAR(u.act, c.want_act, 1e-5f);
    EXPECT_NEAR(u.da, c.want_da, 1e-5f);
    taBase::unRefDone(sp);
  }
}

// From act 0.97 the log term is only about 4.2, so a net of 100 would throw the activation far
// past the range in one step. The clip brings it to 0.98 and sets da to 0 although act moved by
// 0.01. That matters because the settle loop stops on maxda: a pinned unit with a large da would
// keep the network from ever counting as settled.
TEST(CsUnitSpecRules, SaturatedUnitClipsToRealRangeWithNoChange) {
  CsFixture f;
  Owned<CsUnitSpec> sp;
  CsUnit u;
  u.act = 0.97f;
  u.net = 100.0f;
  sp->Compute_Act(&u, f.net);
  EXPECT_FLOAT_EQ(u.act, 0.98f);
  EXPECT_EQ(u.da, 0.0f);
  u.act = -0.97f;
  u.net = -100.0f;
  sp->Compute_Act(&u, f.net);
  EXPECT_FLOAT_EQ(u.act, -0.98f);
  EXPECT_EQ(u.da, 0.0f);
}

TEST(CsUnitSpecRules, BoltzmannBinaryAndHalfOnAtZeroNet) {
  CsFixture f;
  Owned<BoltzUnitSpec> sp;
  // The draws come from a shared generator, so a fixed seed makes the counts below repeatable.
  MTRnd::GetRnd()->seed(7);
  int on = 0;
  // With 4000 even draws the standard deviation of the fraction is about 0.008, so the tolerance
  // of 0.04 is about five deviations wide.
  const int n = 4000;
  for (int i = 0; i < n; ++i) {
    CsUnit u;
    // The raw rule gives exactly 1 or -1. The later call through Compute_Act clips to 0.98 in size
    // and zeroes da, so the two calls show the rule before and after clipping.
    sp->Compute_Act_impl(&u, -1, -1);
    ASSERT_TRUE(u.act == 1.0f || u.act == -1.0f);
    EXPECT_EQ(u.da, u.act);   // from act 0
    sp->Compute_Act(&u, f.net);
    ASSERT_TRUE(std::fabs(u.act) == 0.98f);
    EXPECT_EQ(u.da, 0.0f);
    on += u.act > 0.0f;
  }
  EXPECT_NEAR((double)on / n, 0.5, 0.04);
  // a strongly positive net is on nearly always
  CsUnit u;
  u.net = 20.0f;
  sp->Compute_Act_impl(&u, -1, -1);
  EXPECT_EQ(u.act, 1.0f);
  // annealed to temperature 0: the sign of the net decides, a net of 0 still gives even odds
  sp->use_annealing = true;
  // A single schedule point at counter 0 with value 0 holds the noise multiplier at 0 for the
  // later cycles too, cycle 3 included.
  sp->noise_sched.SetSize(1);
  sp->noise_sched.FastEl(0)->start_ctr = 0;
  sp->noise_sched.FastEl(0)->start_val = 0.0f;
  sp->noise_sched.UpdateAfterEdit();
  // The loop below only tests the zero-temperature case if this holds, so the test stops here
  // otherwise.
  ASSERT_EQ(sp->NoiseMult(3), 0.0f);
  int on0 = 0;
  for (int i = 0; i < n; ++i) {
    CsUnit z;
    sp->Compute_Act_impl(&z, 3, -1);
    on0 += z.act > 0.0f;
    // A net this small would give nearly even odds at an ordinary temperature, so getting the same
    // sign on all 4000 passes shows that the draw is out of play.
    z.net = 1e-6f;
    sp->Compute_Act_impl(&z, 3, -1);
    ASSERT_EQ(z.act, 1.0f);
    z.net = -1e-6f;
    sp->Compute_Act_impl(&z, 3, -1);
    ASSERT_EQ(z.act, -1.0f);
  }
  EXPECT_NEAR((double)on0 / n, 0.5, 0.04);
}

TEST(CsUnitSpecRules, AfterEditDerivedValues) {
  Owned<BoltzUnitSpec> b;
  // Edited values reach the derived fields only through UpdateAfterEdit: gain is 1 / temp = 1 / 4,
  // and sqrt_step is the root of 0.25.
  b->temp = 4.0f;
  b->step = 0.25f;
  b->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(b->gain, 0.25f);
  EXPECT_FLOAT_EQ(b->sqrt_step, 0.5f);
  Owned<IACUnitSpec> iac;
  EXPECT_FLOAT_EQ(iac->step, 0.1f);
  // Here gain follows from decay, 1 / 0.5 = 2, where the Boltzmann spec takes it from temp.
  iac->decay = 0.5f;
  iac->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(iac->gain, 2.0f);
  Owned<SigmoidUnitSpec> sg;
  EXPECT_FLOAT_EQ(sg->step, 0.2f);
  EXPECT_FLOAT_EQ(sg->sqrt_step, std::sqrt(0.2f));
  // Defaults gives the variants the base values
  sg->Defaults();
  EXPECT_FLOAT_EQ(sg->step, 0.05f);
  Owned<CsConSpec> cs;
  // momentum_c is the complement of momentum, 1 - 0.9.
  cs->momentum = 0.9f;
  cs->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(cs->momentum_c, 0.1f);
  EXPECT_TRUE(cs->wt_limits.sym);
  Owned<LinearCsUnitSpec> lin;
  EXPECT_FLOAT_EQ(lin->act_range.max, 1e20f);
}

TEST(CsUnitSpecRules, AnnealingAndSharpeningSchedules) {
  CsFixture f;
  Owned<CsUnitSpec> sp;
  sp->use_sharp = true;
  sp->gain_sched.SetSize(1);
  sp->gain_sched.FastEl(0)->start_ctr = 0;
  sp->gain_sched.FastEl(0)->start_val = 2.0f;
  sp->gain_sched.UpdateAfterEdit();
  EXPECT_FLOAT_EQ(sp->GainMult(5), 2.0f);
  EXPECT_FLOAT_EQ(sp->GainMult(-1), 1.0f);   // cycle -1 turns schedules off
  EXPECT_FLOAT_EQ(sp->NoiseMult(5), 1.0f);   // annealing is off
  // the gain multiplier divides the log term: act 0.5 has ln(3) to undo
  CsUnit u;
  u.act = 0.5f;
  // The net is 0, so da is the log term alone: ln(1.5 / 0.5) = ln 3, about 1.10, halved by the
  // gain multiplier of 2 to about -0.55. Passing cycle 5 rather than -1 is what brings the
  // schedule in.
  sp->Compute_Act_impl(&u, 5, -1);
  EXPECT_NEAR(u.da, -std::log(3.0f) / 2.0f, 1e-5f);
}

TEST(CsUnitSpecClamp, SoftThenHardClamp) {
  CsFixture f;
  Owned<CsUnitSpec> sp;
  // This mode depends on the phase: in the minus phase ext is added to the net with a gain of 5,
  // so 0.1 becomes 2.1 and act takes a step of 0.05 * 2.1 = 0.105. In the plus phase act is set
  // from ext directly, and 1.5 is cut to the range end of 0.98.
  sp->clamp_type = CsUnitSpec::SOFT_THEN_HARD_CLAMP;
  CsUnit u;
  u.ext = 0.4f;
  u.ext_flag = Unit::EXT;
  f.net->phase = CsNetwork::MINUS_PHASE;
  u.net = 0.1f;
  sp->Compute_Act(&u, f.net);
  EXPECT_NEAR(u.net, 0.1f + 5.0f * 0.4f, 1e-6f);
  EXPECT_NEAR(u.act, 0.05f * (0.1f + 2.0f), 1e-6f);
  f.net->phase = CsNetwork::PLUS_PHASE;
  u.ext = 1.5f;
  sp->Compute_Act(&u, f.net);
  EXPECT_FLOAT_EQ(u.act, 0.98f);
  EXPECT_EQ(u.da, 0.0f);
  // hard-fast clamped units are left as the settle start set them
  sp->clamp_type = CsUnitSpec::HARD_FAST_CLAMP;
  u.act = 0.3f;
  sp->Compute_Act(&u, f.net);
  EXPECT_EQ(u.act, 0.3f);
}

TEST(CsUnitSpecState, InitDecayAndPhaseInit) {
  CsFixture f;
  Owned<CsUnitSpec> sp;
  CsUnit u;
  u.act = 0.8f;
  u.da = u.prv_net = u.clmp_net = 1.0f;
  u.ext = 0.3f;
  u.ext_flag = Unit::TARG;
  u.targ = 0.7f;
  // Decay halves act here, but clears da, prv_net and clmp_net outright.
  sp->DecayState(&u, f.net);
  EXPECT_FLOAT_EQ(u.act, 0.4f);
  EXPECT_EQ(u.da + u.prv_net + u.clmp_net, 0.0f);
  f.net->phase = CsNetwork::MINUS_PHASE;
  // For a target unit the minus phase removes the external input, so the unit settles freely; the
  // plus phase then copies targ into ext and raises EXT. PhaseInit therefore has to run after the
  // phase has been set.
  sp->PhaseInit(&u, f.net);
  EXPECT_EQ(u.ext, 0.0f);
  EXPECT_FALSE(u.HasExtFlag(Unit::EXT));
  f.net->phase = CsNetwork::PLUS_PHASE;
  sp->PhaseInit(&u, f.net);
  EXPECT_TRUE(u.HasExtFlag(Unit::EXT));
  EXPECT_FLOAT_EQ(u.ext, 0.7f);
  u.act = 0.5f;
  sp->Init_Acts(&u, f.net);
  EXPECT_EQ(u.act, 0.0f);
  EXPECT_TRUE(u.HasExtFlag(Unit::TARG));   // inputs and flags stay
  // a non-target unit keeps its input in either phase
  CsUnit in;
  in.ext = 0.2f;
  in.ext_flag = Unit::EXT;
  f.net->phase = CsNetwork::MINUS_PHASE;
  sp->PhaseInit(&in, f.net);
  EXPECT_FLOAT_EQ(in.ext, 0.2f);
}

TEST(CsConSpecKernels, DecayFunctionsAndUpdate) {
  Owned<CsConSpec> cs;
  cs->lrate = 1.0f;
  cs->decay = 0.1f;
  EXPECT_TRUE(cs->SetDecayFunName("Cs_Simple_WtDecay"));
  float wt = 1.0f, dwt = 0.0f, pdw = 0.0f;
  // With dwt and pdw both 0 the decay is the only source of change: -0.1 * 1 goes into pdw, then
  // into the weight at lrate 1, and dwt is cleared for the next round.
  cs->C_Compute_Weights(wt, dwt, pdw);
  EXPECT_NEAR(pdw, -0.1f, 1e-6f);
  EXPECT_NEAR(wt, 0.9f, 1e-6f);
  EXPECT_EQ(dwt, 0.0f);
  // weight elimination lowers negative weights too
  EXPECT_TRUE(cs->SetDecayFunName("Cs_WtElim_WtDecay"));
  wt = -1.0f;
  dwt = 0.0f;
  cs->C_Compute_WtDecay(wt, dwt);
  EXPECT_NEAR(dwt, -0.05f, 1e-6f);
  // momentum carries the previous change
  cs->SetDecayFunName("");
  cs->momentum = 0.5f;
  wt = 0.0f;
  pdw = 0.2f;
  dwt = 0.1f;
  // The new change is 0.5 * 0.2 + 0.1 = 0.2, and with lrate 1 the weight moves from 0 by that
  // amount.
  cs->C_Compute_Weights(wt, dwt, pdw);
  EXPECT_NEAR(wt, 0.2f, 1e-6f);
  taMsgCapture cap;
  EXPECT_FALSE(cs->SetDecayFunName("NoSuchFun"));
  EXPECT_EQ(cap.errors(), 1);
}

namespace {
// The smallest network that can learn: one sender, one receiver and a single connection, so each
// expected value can be worked out by hand.
struct Pair : CsFixture {
  CsLayer* a = nullptr;
  CsLayer* b = nullptr;
  Projection* ab = nullptr;
  Pair() {
    a = AddLayer("A", 1);
    b = AddLayer("B", 1);
    ab = AddPrjn(b, a);
    BuildAll();
  }
  RecvCons* Cg() { return U(b, 0)->recv.FastEl(0); }
  // Plays one phase without settling: both units get the same activation, so the product of the
  // pair is act squared, and only the receiving unit aggregates.
  void Agg(float act, CsNetwork::Phase ph) {
    net->phase = ph;
    U(a, 0)->act = act;
    U(b, 0)->act = act;
    U(b, 0)->Aggregate_dWt(net);
  }
};
}  // namespace

TEST(CsConSpecLearning, ContrastiveAverageOfTwoPhases) {
  Pair p;
  RecvCons* cg = p.Cg();
  ASSERT_EQ(cg->size, 1);
  cg->OwnCn(0, CsConSpec::DWT) = 0.0f;
  // The minus phase subtracts 0.5 * 0.5 = 0.25 and the plus phase adds 0.8 * 0.8 = 0.64, leaving
  // 0.39 in DWT_AGG. Compute_dWt divides by the two aggregations to get 0.195, then clears the sum
  // and the count so the next trial starts from nothing.
  p.Agg(0.5f, CsNetwork::MINUS_PHASE);
  p.Agg(0.8f, CsNetwork::PLUS_PHASE);
  EXPECT_EQ(CsFixture::U(p.b, 0)->n_dwt_aggs, 2);
  EXPECT_NEAR(cg->OwnCn(0, CsConSpec::DWT_AGG), 0.39f, 1e-6f);
  CsFixture::U(p.b, 0)->Compute_dWt(p.net);
  EXPECT_NEAR(cg->OwnCn(0, CsConSpec::DWT), 0.195f, 1e-6f);
  EXPECT_EQ(cg->OwnCn(0, CsConSpec::DWT_AGG), 0.0f);
  EXPECT_EQ(CsFixture::U(p.b, 0)->n_dwt_aggs, 0);
  // the bias learns the same way from the receiver alone: (0.8 - 0.5) / 2
  EXPECT_NEAR(CsFixture::U(p.b, 0)->bias.OwnCn(0, CsConSpec::DWT), 0.15f, 1e-6f);
  // weight update: lrate 0.01, then dwt cleared
  const float wt0 = cg->OwnCn(0, CsConSpec::WT);
  CsFixture::U(p.b, 0)->Compute_Weights(p.net);
  EXPECT_NEAR(cg->OwnCn(0, CsConSpec::WT), wt0 + 0.01f * 0.195f, 1e-6f);
  EXPECT_EQ(cg->OwnCn(0, CsConSpec::DWT), 0.0f);
}

TEST(CsConSpecLearning, NoAggregationLeavesDwtAlone) {
  Pair p;
  RecvCons* cg = p.Cg();
  cg->OwnCn(0, CsConSpec::DWT) = 0.25f;
  cg->OwnCn(0, CsConSpec::DWT_AGG) = 1.0f;
  // A count of 0 would be the divisor of the average, so DWT must keep its 0.25 and the leftover
  // 1.0 in DWT_AGG must not reach it. The bias is checked for the same division.
  CsFixture::U(p.b, 0)->n_dwt_aggs = 0;
  CsFixture::U(p.b, 0)->Compute_dWt(p.net);
  EXPECT_EQ(cg->OwnCn(0, CsConSpec::DWT), 0.25f);
  EXPECT_TRUE(std::isfinite(CsFixture::U(p.b, 0)->bias.OwnCn(0, CsConSpec::DWT)));
}

TEST(CsConSpecLearning, HebbUsesFinalStateAndSkipsAggregation) {
  Pair p;
  HebbCsConSpec* hs = new HebbCsConSpec;
  p.net->specs.Add(hs);
  // The spec is swapped after the build, so the connections keep their storage and only the
  // learning rule changes.
  p.ab->con_spec.SetSpec(hs);
  RecvCons* cg = p.Cg();
  cg->OwnCn(0, CsConSpec::DWT) = 0.0f;
  cg->OwnCn(0, CsConSpec::DWT_AGG) = 0.0f;
  p.Agg(0.5f, CsNetwork::MINUS_PHASE);
  EXPECT_EQ(cg->OwnCn(0, CsConSpec::DWT_AGG), 0.0f);
  // The unit still counts the aggregation although this spec adds nothing to DWT_AGG.
  EXPECT_EQ(CsFixture::U(p.b, 0)->n_dwt_aggs, 1);
  CsUnit* rb = CsFixture::U(p.b, 0);
  // The receiver has act 0.5 but is a target, so the rule uses targ: 0.9 * 0.5 = 0.45, with no
  // averaging over phases.
  rb->targ = 0.9f;
  rb->ext_flag = Unit::TARG;
  rb->Compute_dWt(p.net);
  EXPECT_NEAR(cg->OwnCn(0, CsConSpec::DWT), 0.9f * 0.5f, 1e-6f);
}

// Init_Weights takes each group in one pass and gives what the per-connection steps give
// (weights drawn and limited, pdw and dwt_agg cleared), under each draw and for a derived spec.
TEST(CsConSpecInit, GroupInitEqualsTheConnectionSteps) {
  struct Case {
    TypeDef* spec;
    Random::Type rnd;
    WeightLimits::LimitType lim;
  };
  // The rows vary the draw, the limit type and the spec class together, so both limited and
  // unlimited weights are compared, and HebbCsConSpec covers a derived class.
  const Case cases[] = {{CsConSpec::StatTypeDef(), Random::UNIFORM, WeightLimits::NONE},
                        {CsConSpec::StatTypeDef(), Random::GAUSSIAN, WeightLimits::MIN_MAX},
                        {CsConSpec::StatTypeDef(), Random::NONE, WeightLimits::GT_MIN},
                        {HebbCsConSpec::StatTypeDef(), Random::UNIFORM, WeightLimits::MIN_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.spec->name << " rnd " << c.rnd << " limits " << c.lim);
    // The lambda sets up the spec that the helper passes in. A variance of 1.0 is wide against
    // limits of -0.4 to 0.5, so random draws can fall outside them and the limiting step has work
    // to do.
    ExpectTwoLayerGroupInitMatches<CsFixture>(c.spec, [&](ConSpec* cs) {
      cs->rnd.type = c.rnd;
      cs->rnd.var = 1.0;
      cs->wt_limits.type = c.lim;
      cs->wt_limits.min = -0.4f;
      cs->wt_limits.max = 0.5f;
    });
  }
}

// Connection spec: weight limits, random initial weights, symmetry and the group kernels,
// in both ownership arrangements.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ConSpec.h"
#include "MTRnd.h"
#include "ProjectionSpec.h"
#include "cons_fixture.h"
#include "taMsgSink.h"

// Checks weight clamping, random weight initialisation, symmetric copying and the learning and
// net-input kernels of a connection spec on a network of three receivers by three senders. The
// parameterised tests run once with receiving groups owning the connection values and once with
// sending groups owning them, and the same numbers must come out both ways. Randomness is tested
// by replay: a test seeds the default generator, runs the code, seeds it again and compares with
// fresh draws, so the count and order of draws are part of what is fixed here. Tests that work on
// weights connect the units first and then read results back through the receiving groups.
TEST(WeightLimits, ApplyLimitsByType) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    WeightLimits::LimitType type;
    float min, max, in, out;
  } cases[] = {
      {WeightLimits::NONE, 0.0f, 1.0f, -3.0f, -3.0f},
      {WeightLimits::NONE, 0.0f, 1.0f, 3.0f, 3.0f},
      {WeightLimits::GT_MIN, 0.0f, 1.0f, -0.5f, 0.0f},
      {WeightLimits::GT_MIN, 0.0f, 1.0f, 0.0f, 0.0f},    // equal to min: unchanged
      {WeightLimits::GT_MIN, 0.0f, 1.0f, 5.0f, 5.0f},    // no upper bound
      {WeightLimits::LT_MAX, 0.0f, 1.0f, 1.0f, 1.0f},    // equal to max: unchanged
      {WeightLimits::LT_MAX, 0.0f, 1.0f, 1.5f, 1.0f},
      {WeightLimits::LT_MAX, 0.0f, 1.0f, -5.0f, -5.0f},  // no lower bound
      {WeightLimits::MIN_MAX, -1.0f, 1.0f, -2.0f, -1.0f},
      {WeightLimits::MIN_MAX, -1.0f, 1.0f, 2.0f, 1.0f},
      {WeightLimits::MIN_MAX, -1.0f, 1.0f, 0.25f, 0.25f},
      {WeightLimits::MIN_MAX, 0.8f, 0.2f, 0.5f, 0.2f},   // min > max: everything ends at max
      {WeightLimits::MIN_MAX, 0.8f, 0.2f, -9.0f, 0.2f},
      {WeightLimits::MIN_MAX, 0.8f, 0.2f, 9.0f, 0.2f},
  };
  WeightLimits wl;
  // The three rows with min 0.8 and max 0.2 fix the order of the two steps: 0.5 is raised to 0.8
  // and then cut to 0.2, whereas cutting first would end at 0.8.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " min " << c.min << " max " << c.max << " in " << c.in);
    wl.type = c.type;
    wl.min = c.min;
    wl.max = c.max;
    // ApplyLimits changes its argument in place, so it gets a copy of the input; the script form
    // hands the result back instead.
    float w = c.in;
    wl.ApplyLimits(w);
    EXPECT_FLOAT_EQ(w, c.out);
    EXPECT_FLOAT_EQ(wl.ApplyLimits_Script(c.in), c.out);
    // a weight that is not a number passes every limit
    float n = nan;
    // Ordered comparisons with NaN are false, so a test such as "below min" does not fire and the
    // value stays. A clamp built on fmin and fmax would replace NaN by a limit and fail here.
    wl.ApplyLimits(n);
    EXPECT_TRUE(std::isnan(n));
  }
}

TEST(WeightLimits, RegisteredWithItsDefaultsAndScriptCalls) {
  TypeDef* td = WeightLimits::StatTypeDef();
  ASSERT_NE(td, nullptr);
  WeightLimits wl;
  EXPECT_EQ(wl.type, WeightLimits::NONE);
  EXPECT_FLOAT_EQ(wl.min, -1.0f);
  EXPECT_FLOAT_EQ(wl.max, 1.0f);
  EXPECT_FALSE(wl.sym);
  ASSERT_NE(td->FindMemberName("min"), nullptr);
  // The option names the two types that ignore min: in the table above, LT_MAX lets -5 through
  // although min is 0.
  EXPECT_TRUE(td->FindMemberName("min")->HasOption("CONDSHOW_OFF_type:NONE,LT_MAX"));
  MethodDef* md = td->FindMethodName("ApplyLimits");
  ASSERT_NE(md, nullptr);
  wl.type = WeightLimits::GT_MIN;
  // min was not set in this test, so -4 is lifted to the default of -1.
  EXPECT_FLOAT_EQ(md->Call(&wl, {Variant(-4.0f)}).toFloat(), -1.0f);
}

// A weight pattern: connection i of every group gets 0.1 * (i + 1).
class RampPrjnSpec : public ProjectionSpec {
 public:
  // The base call draws random weights that the ramp then overwrites. Without it the generator
  // would advance less, and the noise test further down, which skips those draws by count, would
  // no longer line up.
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override {
    ProjectionSpec::C_Init_Weights(prjn, cg, ru);
    for (int i = 0; i < cg->size; ++i) cg->Cn(i, BaseCons::WT, ru->own_net()) = 0.1f * (i + 1);
  }
  TA_BASEFUNS_NOCOPY(RampPrjnSpec, ProjectionSpec);
 private:
  // With init_wts false the connection spec ignores this pattern and draws the weights itself.
  void Initialize() { init_wts = true; }
  void Destroy() {}
};
TA_TYPE_REG(RampPrjnSpec, ProjectionSpec, "weight ramp for tests", "") {}

// Each test runs on a new fixture object with its own ConsNet, so changes to the limits or the
// random type do not carry over. The parameter is true when the sending groups own the values.
class ConSpecTest : public ::testing::TestWithParam<bool> {
 protected:
  ConsNet cn{GetParam()};
  Network* net() { return cn.net; }
  ConSpec* cs() { return cn.prjn->GetConSpec(); }
  // full connection out <- in, every weight w
  void ConnectAll(float w = 0.0f) {
    // Senders are connected in ascending order, so connection i of every receiving group comes
    // from In(i). The tests rely on this when they pair a weight index with a sender's activity.
    cn.Alloc(cn.prjn, cn.out, cn.in);
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 3; ++s) cn.Out(r)->ConnectFrom(cn.In(s), cn.prjn, false, false, true, w);
  }
  RecvCons* Rg(int r) { return cn.Out(r)->recv.FastEl(0); }
  // Cn takes the network so that it can reach a value the receiving group merely points to; this
  // is what lets one accessor serve both arrangements.
  float Wt(int r, int i) { return Rg(r)->Cn(i, ConSpec::WT, net()); }
  float Dwt(int r, int i) { return Rg(r)->Cn(i, ConSpec::DWT, net()); }
  // Seeds, initialises the groups receiver by receiver and returns the nine weights in one row,
  // with connection i of receiver r at index 3 * r + i. Changing the loop order would break the
  // comparisons with replayed draws.
  std::vector<float> InitAll(uint32_t seed) {
    MTRnd::InitSeeds(seed);
    std::vector<float> w;
    for (int r = 0; r < 3; ++r) {
      cs()->Init_Weights(Rg(r), cn.Out(r), net());
      for (int i = 0; i < 3; ++i) w.push_back(Wt(r, i));
    }
    return w;
  }
};

TEST_P(ConSpecTest, DefaultsAndRegistration) {
  ASSERT_NE(cs(), nullptr);
  // For the uniform type var acts as a half-range: mean 0 and var 0.5 give weights from -0.5 up
  // to, but not including, 0.5, which are the bounds tested below.
  EXPECT_EQ(cs()->rnd.type, Random::UNIFORM);
  EXPECT_DOUBLE_EQ(cs()->rnd.mean, 0.0);
  EXPECT_DOUBLE_EQ(cs()->rnd.var, 0.5);
  EXPECT_EQ(cs()->GetTypeDecoKey(), "ConSpec");
  TypeDef* td = ConSpec::StatTypeDef();
  for (const char* m : {"rnd", "wt_limits"}) EXPECT_NE(td->FindMemberName(m), nullptr) << m;
  for (const char* m : {"ApplySymmetry", "C_AddRndWeights", "Init_Weights", "Init_Weights_post", "Init_dWt",
                        "Compute_Netin", "Send_Netin", "Send_Netin_PerPrjn", "Compute_Dist", "Compute_dWt",
                        "Compute_Weights", "GetPrjnName", "CheckConfig_RecvCons", "Init_Weights_Net", "DMem_AlwaysLocal"})
    EXPECT_NE(td->FindMethodName(m), nullptr) << m;
  EXPECT_TRUE(td->FindMethodName("Init_Weights_Net")->HasOption("BUTTON"));
}

TEST_P(ConSpecTest, InitWeightsIsReproducibleFromTheSeedAndClearsWeightChanges) {
  ConnectAll();
  // Non-zero changes are planted first, so the zeros found later show that Init_Weights cleared
  // them.
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 3; ++i) Rg(r)->Cn(i, ConSpec::DWT, net()) = 1.0f;
  std::vector<float> a = InitAll(17);
  std::vector<float> b = InitAll(17);
  std::vector<float> c = InitAll(18);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  for (float w : a) {
    EXPECT_GE(w, -0.5f);
    EXPECT_LT(w, 0.5f);
  }
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Dwt(r, i), 0.0f);
  // the draws follow the default generator in connection order, whatever the arrangement
  MTRnd::InitSeeds(17);
  // One draw per weight is expected: a[4] is the fifth draw and belongs to receiver 1, connection
  // 1. A single extra draw inside Init_Weights would shift all values after it.
  for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(a[k], (float)cs()->rnd.Gen(-1)) << k;

  // the limits apply to every drawn weight
  cs()->wt_limits.type = WeightLimits::MIN_MAX;
  cs()->wt_limits.min = 0.0f;
  cs()->wt_limits.max = 0.1f;
  // The seed is the same as for a, so the draws are too; a draw of -0.3 now comes out as 0 and one
  // of 0.4 as 0.1.
  for (float w : InitAll(17)) {
    EXPECT_GE(w, 0.0f);
    EXPECT_LE(w, 0.1f);
  }
}

// The group pass of Init_Weights gives, bit for bit, what C_Init_Weights gives connection by
// connection from the same seed, for each kind of draw and with limits.
TEST_P(ConSpecTest, InitWeightsGroupPassEqualsTheConnectionStep) {
  ConnectAll();
  cs()->wt_limits.type = WeightLimits::MIN_MAX;
  cs()->wt_limits.min = -0.3f;
  cs()->wt_limits.max = 0.35f;
  for (Random::Type t : {Random::UNIFORM, Random::GAUSSIAN}) {
    SCOPED_TRACE(testing::Message() << "type " << t);
    cs()->rnd.type = t;
    const std::vector<float> group = InitAll(23);
    // Receivers and connections are visited in the same order as in InitAll, so the k-th weight
    // gets the same draws on both sides. The vectors are compared exactly, which also catches a
    // group pass that rounds differently.
    MTRnd::InitSeeds(23);
    std::vector<float> one;
    for (int r = 0; r < 3; ++r)
      for (int i = 0; i < 3; ++i) {
        cs()->C_Init_Weights(Rg(r), i, cn.Out(r), cn.In(i), net());
        one.push_back(Wt(r, i));
      }
    EXPECT_EQ(group, one);
  }
}

TEST_P(ConSpecTest, RandomTypeNoneKeepsWeightsButStillLimitsAndClears) {
  ConnectAll();
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 3; ++i) {
      Rg(r)->Cn(i, ConSpec::WT, net()) = 0.5f * (i - 1) * (r + 1);  // -1.5 .. 1.5
      Rg(r)->Cn(i, ConSpec::DWT, net()) = 2.0f;
    }
  cs()->rnd.type = Random::NONE;
  cs()->wt_limits.type = WeightLimits::MIN_MAX;
  cs()->wt_limits.min = -1.0f;
  cs()->wt_limits.max = 1.0f;
  InitAll(3);
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 3; ++i) {
      float w = 0.5f * (i - 1) * (r + 1);
      // Receiver 2 started with -1.5, 0 and 1.5 and is cut to -1, 0 and 1. Receiver 1 sits exactly
      // on the limits, and receiver 0, at -0.5, 0 and 0.5, lies inside them.
      EXPECT_FLOAT_EQ(Wt(r, i), std::fmax(-1.0f, std::fmin(1.0f, w)));
      EXPECT_EQ(Dwt(r, i), 0.0f);
    }
  // adding noise with the type NONE adds nothing either
  cs()->C_AddRndWeights(Rg(1), 2, cn.Out(1), cn.In(2), 1.0f, net());
  EXPECT_FLOAT_EQ(Wt(1, 2), 1.0f);
}

TEST_P(ConSpecTest, AddRndWeightsScalesTheDrawThenLimits) {
  ConnectAll(0.25f);
  MTRnd::InitSeeds(5);
  const float r0 = (float)cs()->rnd.Gen(-1);
  MTRnd::InitSeeds(5);
  // The same seed makes this call use r0 as its draw. The scale multiplies the draw and not the
  // existing weight, so a draw of 0.4 would give 0.25 + 0.2 = 0.45.
  cs()->C_AddRndWeights(Rg(0), 1, cn.Out(0), cn.In(1), 0.5f, net());
  EXPECT_FLOAT_EQ(Wt(0, 1), 0.25f + 0.5f * r0);
  cs()->C_AddRndWeights(Rg(0), 2, cn.Out(0), cn.In(2), 0.0f, net());
  EXPECT_FLOAT_EQ(Wt(0, 2), 0.25f);
  // With scale 0 the call still applies the limits, and the old weight of 0.25 is cut to 0.1.
  cs()->wt_limits.type = WeightLimits::LT_MAX;
  cs()->wt_limits.max = 0.1f;
  cs()->C_AddRndWeights(Rg(0), 0, cn.Out(0), cn.In(0), 0.0f, net());
  EXPECT_FLOAT_EQ(Wt(0, 0), 0.1f);
}

TEST_P(ConSpecTest, APatternSpecSetsTheWeightsAndNoiseIsAddedOnRequest) {
  ConnectAll(0.9f);
  RampPrjnSpec* ps = static_cast<RampPrjnSpec*>(net()->specs.New(1, RampPrjnSpec::StatTypeDef()));
  ASSERT_TRUE(cn.prjn->spec.SetSpec(ps));
  cs()->wt_limits.type = WeightLimits::LT_MAX;
  cs()->wt_limits.max = 0.25f;
  // noise scaled by 0 leaves the pattern as it is, apart from the limits
  ps->add_rnd_wts = true;
  ps->add_rnd_wts_scale = 0.0f;
  // The limits come after the pattern: the ramp 0.1, 0.2, 0.3 ends as 0.1, 0.2, 0.25.
  InitAll(2);
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Wt(r, i), std::fmin(0.1f * (i + 1), 0.25f));
  // the pattern's base call draws every weight first, then one draw per connection is added
  cs()->wt_limits.type = WeightLimits::NONE;
  ps->add_rnd_wts_scale = 0.5f;
  InitAll(2);
  MTRnd::InitSeeds(2);
  for (int r = 0; r < 3; ++r) {
    // Each receiver uses six draws: three for the base call, thrown away here because the ramp
    // overwrote them, then three for the noise. Connection 0 of receiver 0 therefore gets draw 4,
    // and receiver 1 starts at draw 7. Adding noise connection by connection during the first pass
    // would break this.
    for (int i = 0; i < 3; ++i) cs()->rnd.Gen(-1);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Wt(r, i), 0.1f * (i + 1) + 0.5f * (float)cs()->rnd.Gen(-1));
  }
  // without init_wts the connection spec draws the weights itself
  ps->init_wts = false;
  // add_rnd_wts is still set with scale 0.5, yet the weights equal the plain draws: the noise
  // belongs to the pattern path and is skipped along with it.
  std::vector<float> w = InitAll(2);
  MTRnd::InitSeeds(2);
  for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(w[k], (float)cs()->rnd.Gen(-1)) << k;
}

TEST_P(ConSpecTest, SymmetryCopiesOntoTheReciprocalConnection) {
  ConnectAll();
  // the reciprocal projection in <- out, sharing the spec
  Projection* back = cn.AddPrjn(cn.in, cn.out);
  back->con_spec.SetSpec(cs());
  net()->UpdtAfterNetMod();
  cn.Alloc(back, cn.in, cn.out);
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s) cn.In(r)->ConnectFrom(cn.Out(s), back, false, false, true, 0.0f);
  cs()->wt_limits.sym = true;
  MTRnd::InitSeeds(11);
  // Only the out <- in groups are initialised here. The reverse groups were connected with weight
  // 0 and get no call of their own, so a match must come from the symmetric copy.
  for (int r = 0; r < 3; ++r) cs()->Init_Weights(Rg(r), cn.Out(r), net());
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s) {
      RecvCons* bg = cn.In(s)->recv.FastEl(0);
      // The weight from In(s) to Out(r) is paired with the one from Out(r) to In(s), so each group
      // is searched for the other's unit. A negative result means no such connection and must not
      // be used as an index.
      int ci = bg->FindConFromIdx(cn.Out(r));
      ASSERT_GE(ci, 0);
      EXPECT_FLOAT_EQ(bg->Cn(ci, ConSpec::WT, net()), Wt(r, Rg(r)->FindConFromIdx(cn.In(s))));
    }
  EXPECT_TRUE(ConsConsistent(net()));
}

TEST_P(ConSpecTest, SymmetryWithoutAReciprocalProjectionChangesNothing) {
  ConnectAll();
  cs()->wt_limits.sym = true;
  std::vector<float> with_sym = InitAll(4);
  cs()->wt_limits.sym = false;
  // Equal weights from the same seed also show that looking for a missing reciprocal projection
  // uses up no random draw.
  EXPECT_EQ(InitAll(4), with_sym);
  EXPECT_TRUE(ConsConsistent(net()));
}

TEST_P(ConSpecTest, LearningKernelsLeaveNoChangeAndStayWithinLimits) {
  ConnectAll(0.5f);
  const float acts[3] = {1.0f, -1.0f, 0.25f};
  for (int s = 0; s < 3; ++s) cn.In(s)->act = acts[s];
  cn.Out(0)->act = 2.0f;
  cs()->wt_limits.type = WeightLimits::MIN_MAX;
  cs()->wt_limits.min = 0.0f;
  cs()->wt_limits.max = 1.0f;
  // The change is receiver activity times sender activity: 2 times 1, -1 and 0.25 gives 2, -2 and
  // 0.5.
  cs()->Compute_dWt(Rg(0), cn.Out(0), net());
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Dwt(0, i), 2.0f * acts[i]);
  // The change is added, the sum limited and the change then zeroed, so a second call would not
  // apply it again.
  cs()->Compute_Weights(Rg(0), cn.Out(0), net());
  const float expect[3] = {1.0f, 0.0f, 1.0f};   // 2.5 and -1.5 are limited; 0.5 + 0.5 = 1
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(Wt(0, i), expect[i]) << i;
    EXPECT_EQ(Dwt(0, i), 0.0f);
  }
}

TEST_P(ConSpecTest, DistanceIsZeroWhenWeightsMatchTheSenders) {
  ConnectAll();
  const float acts[3] = {0.2f, 0.9f, -0.4f};
  for (int s = 0; s < 3; ++s) {
    cn.In(s)->act = acts[s];
    Rg(1)->Cn(s, ConSpec::WT, net()) = acts[s];
  }
  EXPECT_FLOAT_EQ(cs()->Compute_Dist(Rg(1), cn.Out(1), net()), 0.0f);
  Rg(1)->Cn(2, ConSpec::WT, net()) = 0.6f;   // off by 1, squared, no root
  Rg(1)->Cn(0, ConSpec::WT, net()) = 0.7f;   // off by 0.5
  // 1 squared plus 0.5 squared is 1.25; the middle connection still matches its sender and adds
  // nothing.
  EXPECT_FLOAT_EQ(cs()->Compute_Dist(Rg(1), cn.Out(1), net()), 1.25f);
}

// Sender-based net input reads the values where they live: in a network whose receivers own
// them, the sending groups only point, and the kernel must follow them to the owner.
TEST_P(ConSpecTest, SenderNetInputPerProjectionReadsTheOwnersValues) {
  ConnectAll();
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 3; ++i) Rg(r)->Cn(i, ConSpec::WT, net()) = 0.1f * (r + 1) + 0.01f * i;
  net()->SetNetFlag(Network::NETIN_PER_PRJN);
  net()->UpdtAfterNetMod();
  // The flag takes effect on the buffer's shape through UpdtAfterNetMod. This must stop the test
  // on failure, because the three-index reads below need that shape.
  ASSERT_EQ(net()->send_netin_tmp.dims(), 3);
  const float acts[3] = {1.0f, 2.0f, -1.0f};
  for (int s = 0; s < 3; ++s) {
    cn.In(s)->act = acts[s];
    SendCons* sg = cn.In(s)->send.FastEl(0);
    EXPECT_EQ(sg->OwnCons(), GetParam());
    cs()->Send_Netin_PerPrjn(sg, net(), -1, cn.In(s));
  }
  for (int r = 0; r < 3; ++r) {
    float expect = 0.0f;
    for (int i = 0; i < 3; ++i) expect += (0.1f * (r + 1) + 0.01f * i) * acts[i];
    // The senders' shares add up in the buffer, so it is read after all three have sent. For
    // receiver 0 the weights 0.1, 0.11 and 0.12 give 0.1 + 0.22 - 0.12 = 0.2.
    EXPECT_FLOAT_EQ(net()->send_netin_tmp.FastEl3d(cn.Out(r)->flat_idx, 0, 0), expect);
    EXPECT_FLOAT_EQ(cs()->Compute_Netin(Rg(r), cn.Out(r), net()), expect);
  }
  // the aggregate kernel does not write into a per-projection buffer
  net()->send_netin_tmp.InitVals(0.0f);
  cs()->Send_Netin(cn.In(0)->send.FastEl(0), net(), 0, cn.In(0));
  for (int k = 0; k < net()->send_netin_tmp.size; ++k) EXPECT_EQ(net()->send_netin_tmp.SafeElAsFloat_Flat(k), 0.0f);
}

TEST_P(ConSpecTest, InitWeightsNetReinitialisesTheOwningNetwork) {
  ConnectAll(7.0f);
  cn.prjn->projected = true;   // connected by hand above
  // Init_Weights_Net works on the network that owns the spec, so the spec has to sit inside one.
  ASSERT_EQ(cs()->GetMyOwner<Network>(), net());
  MTRnd::InitSeeds(21);
  {
    taMsgCapture cap;
    cs()->Init_Weights_Net();
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
  }
  std::vector<float> a;
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 3; ++i) a.push_back(Wt(r, i));
  for (float w : a) EXPECT_LT(std::fabs(w), 0.5f);
  // The weights started at 7, so small values show a new draw. Matching InitAll also means that
  // the network-wide pass visits receivers in the same order and takes no other draws before or
  // between them.
  EXPECT_EQ(InitAll(21), a);
}

TEST_P(ConSpecTest, CopyTakesTheRandomSpecAndTheLimits) {
  ConSpec src;
  // Every value set here differs from its default, so a member that Copy left out would show, for
  // example var 0.5 instead of 0.2.
  src.rnd.type = Random::GAUSSIAN;
  src.rnd.var = 0.2;
  src.wt_limits.type = WeightLimits::GT_MIN;
  src.wt_limits.min = 0.3f;
  src.wt_limits.sym = true;
  ConSpec dst;
  dst.Copy(src);
  EXPECT_EQ(dst.rnd.type, Random::GAUSSIAN);
  EXPECT_DOUBLE_EQ(dst.rnd.var, 0.2);
  EXPECT_EQ(dst.wt_limits.type, WeightLimits::GT_MIN);
  EXPECT_FLOAT_EQ(dst.wt_limits.min, 0.3f);
  EXPECT_TRUE(dst.wt_limits.sym);
}

TEST(ConSpecNet, InitWeightsNetWithoutANetworkDoesNothing) {
  ConSpec cs;
  taMsgCapture cap;
  cs.Init_Weights_Net();
  EXPECT_EQ(cap.errors(), 0);
  EXPECT_FALSE(cs.DMem_AlwaysLocal());
  // The base class returns the projection name unchanged and gets by without a projection, which
  // is null here.
  taString nm = "Fm_in";
  EXPECT_EQ(cs.GetPrjnName_Script(nullptr, nm), nm);
}

// The generator turns the flag into a readable suffix, so a failure names the arrangement instead
// of an index.
INSTANTIATE_TEST_SUITE_P(Arrangements, ConSpecTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "SendOwns" : "RecvOwns"; });

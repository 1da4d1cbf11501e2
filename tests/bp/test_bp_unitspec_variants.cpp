// The Bp unit-spec variants: activation and derivative of each, their checks and messages,
// the soft-max divider and the context units of a simple recurrent network.

#include <cfloat>
#include <cmath>

#include "bp_fixture.h"
#include "BpContextSpec.h"
#include "BumpBpUnitSpec.h"
#include "ExpBpUnitSpec.h"
#include "LinearBpUnitSpec.h"
#include "NoisyBpUnitSpec.h"
#include "RBFBpUnitSpec.h"
#include "SoftMaxBpUnitSpec.h"
#include "StochasticBpUnitSpec.h"
#include "ThreshLinBpUnitSpec.h"
#include "taMsgSink.h"

namespace {

// one unit through Compute_Act and Compute_dEdNet with dEdA = 1
struct ActCase {
  const char* what;
  BpUnitSpec* spec;
  // Marks the unit as Unit::EXT before the activation is computed. What that does depends on the
  // spec: the linear one takes act from ext, the exponential one still works from net.
  bool input;
  float net, ext;
  float want_act, want_dEdNet;
};

// Each row runs a new unit forward and then back through its spec, so flags and errors left by one
// row can't reach the next.
TEST(BpUnitSpecVariants, ActivationTable) {
  LinearBpUnitSpec lin;
  ThreshLinBpUnitSpec thr;
  // The output is the excess over the threshold, so net 2.0 gives 1.5. At exactly 0.5 the unit
  // still counts as off, with derivative 0.
  thr.threshold = 0.5f;
  ExpBpUnitSpec ex;
  // The exponent is gain times net, clipped at 50: net 30 would give 60 but yields exp(50). The
  // derivative is gain times act, also when clipped.
  ex.sig.gain = 2.0f;
  BumpBpUnitSpec bump;
  bump.mean = 1.0f;
  bump.std_dev = 2.0f;
  // Refreshes the stored reciprocal of std_dev, which a plain assignment leaves stale. With mean 1
  // and std_dev 2, net 3 gives ((3-1)/2)^2 = 1, hence exp(-1).
  bump.UpdateAfterEdit();
  // The default var of 1 gives denom_const 0.5, and net enters the exponent unsquared: net 2 gives
  // exp(-0.5 * 2), scaled by norm_const. The derivative is therefore -0.5 times act.
  RBFBpUnitSpec rbf;
  const float inv_sqrt_2pi = 1.0f / std::sqrt(2.0f * 3.14159265f);
  const float e1 = std::exp(-1.0f);
  const ActCase cases[] = {
      {"linear", &lin, false, 3.5f, 0, 3.5f, 1.0f},
      {"linear big", &lin, false, -1e30f, 0, -1e20f, 1.0f},
      {"linear input", &lin, true, 0, -7.0f, -7.0f, 1.0f},
      {"thresh at threshold", &thr, false, 0.5f, 0, 0.0f, 0.0f},
      {"thresh above", &thr, false, 2.0f, 0, 1.5f, 1.0f},
      {"thresh below", &thr, false, -2.0f, 0, 0.0f, 0.0f},
      {"exp", &ex, false, 1.0f, 0, std::exp(2.0f), 2.0f * std::exp(2.0f)},
      {"exp clipped", &ex, false, 30.0f, 0, std::exp(50.0f), 2.0f * std::exp(50.0f)},
      {"exp input uses net", &ex, true, 0.5f, 9.0f, std::exp(1.0f), 2.0f * std::exp(1.0f)},
      // exact derivative of exp(-((net-mean)/sd)^2): -2 (net-mean) / sd^2 act
      {"bump", &bump, false, 3.0f, 0, e1, e1 * -2.0f * 2.0f / 4.0f},
      {"bump at mean", &bump, false, 1.0f, 0, 1.0f, 0.0f},
      {"rbf", &rbf, false, 2.0f, 0, inv_sqrt_2pi * e1, -inv_sqrt_2pi * e1 * 0.5f},
  };
  for (const ActCase& c : cases) {
    BpUnit u;
    u.net = c.net;
    u.ext = c.ext;
    if (c.input) u.ext_flag = Unit::EXT;
    c.spec->Compute_Act(&u, nullptr);
    // With dEdA at 1, dEdNet is the bare derivative of the activation.
    u.dEdA = 1.0f;
    c.spec->Compute_dEdNet(&u, nullptr);
    // The relative part of the tolerance serves values as large as exp(50) or 1e20; the absolute
    // part keeps it above zero where the expected value is 0.
    EXPECT_NEAR(u.act, c.want_act, std::fabs(c.want_act) * 1e-5 + 1e-6) << c.what;
    EXPECT_NEAR(u.dEdNet, c.want_dEdNet, std::fabs(c.want_dEdNet) * 1e-5 + 1e-6) << c.what;
  }
}

TEST(BpUnitSpecVariants, DerivedConstants) {
  RBFBpUnitSpec rbf;
  EXPECT_NEAR(rbf.norm_const, 0.3989423f, 1e-6);
  EXPECT_FLOAT_EQ(rbf.denom_const, 0.5f);
  rbf.var = 2.0f;
  // Both constants follow var only through this call: norm_const is 1/sqrt(2 pi var) and
  // denom_const is 1/(2 var), so var 2 gives 0.25.
  rbf.UpdateAfterEdit();
  EXPECT_NEAR(rbf.norm_const, 1.0f / std::sqrt(4.0f * 3.14159265f), 1e-6);
  EXPECT_FLOAT_EQ(rbf.denom_const, 0.25f);
  BumpBpUnitSpec bump;
  bump.std_dev = 4.0f;
  bump.UpdateAfterEdit();
  EXPECT_FLOAT_EQ(bump.std_dev_r, 0.25f);
}

TEST(BpUnitSpecVariants, LinearSpecsRefuseCrossEntropy) {
  LinearBpUnitSpec lin;
  ThreshLinBpUnitSpec thr;
  EXPECT_TRUE(lin.GetUnique("act_range"));
  EXPECT_TRUE(thr.GetUnique("act_range"));
  EXPECT_FLOAT_EQ(lin.act_range.min, -1e20f);
  struct Case {
    BpUnitSpec* sp;
    const char* msg;
  } cases[] = {{&lin, "LinearBpUnitSpec: Cross entropy error is incompatible"},
               {&thr, "ThreshLinBpUnitSpec: Cross entropy error is incompatible"}};
  for (const Case& c : cases) {
    taMsgCapture cap;
    c.sp->err_fun = Bp_CrossEnt_Error;
    // The update puts squared error back, marks err_fun as this spec's own value and reports a
    // single error.
    c.sp->UpdateAfterEdit();
    EXPECT_EQ(c.sp->err_fun, &Bp_Squared_Error);
    EXPECT_TRUE(c.sp->GetUnique("err_fun"));
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains(c.msg));
    // resetting to defaults selects cross entropy, which the update then repairs again
    cap.Clear();
    c.sp->Defaults();
    EXPECT_EQ(c.sp->err_fun, &Bp_Squared_Error);
    EXPECT_EQ(cap.errors(), 1);
  }
  // The wide linear range has survived the reset to defaults in the loop.
  EXPECT_FLOAT_EQ(lin.act_range.max, 1e20f);
}

TEST(BpUnitSpecVariants, StochasticUnitsAreBinaryAndPassNoError) {
  StochasticBpUnitSpec st;
  BpUnit u;
  int n_on = 0;
  for (int i = 0; i < 200; ++i) {
    u.net = 0.0f;
    st.Compute_Act(&u, nullptr);
    ASSERT_TRUE(u.act == 0.0f || u.act == 1.0f);
    n_on += u.act == 1.0f;
    // A nonzero dEdA shows that the zero dEdNet comes from the spec and not from a missing error.
    u.dEdA = 1.0f;
    st.Compute_dEdNet(&u, nullptr);
    EXPECT_EQ(u.dEdNet, 0.0f);
  }
  // At net 0 a unit fires with probability 0.5, so 200 draws average 100 with a deviation of about
  // 7. The limits lie some seven deviations out, which makes a chance failure negligible.
  EXPECT_GT(n_on, 50);
  EXPECT_LT(n_on, 150);
}

TEST(BpUnitSpecVariants, NoisyUnits) {
  NoisyBpUnitSpec ns;
  EXPECT_EQ(ns.noise.type, Random::GAUSSIAN);
  EXPECT_DOUBLE_EQ(ns.noise.var, 0.1);
  BpUnit u;
  u.net = 0.0f;
  bool differs = false;
  for (int i = 0; i < 20; ++i) {
    ns.Compute_Act(&u, nullptr);
    EXPECT_GE(u.act, 0.0f);
    EXPECT_LE(u.act, 1.0f);
    // Without noise, net 0 gives 0.5, so one clear departure in twenty draws proves that noise is
    // applied.
    differs |= std::fabs(u.act - 0.5f) > 1e-4f;
  }
  EXPECT_TRUE(differs);
  ns.noise.var = 0.0;
  ns.Compute_Act(&u, nullptr);
  EXPECT_NEAR(u.act, 0.5f, 1e-6);
  u.ext_flag = Unit::EXT;
  u.ext = 3.0f;   // clipped into the range
  ns.Compute_Act(&u, nullptr);
  EXPECT_FLOAT_EQ(u.act, 1.0f);
}

// exp (1) and sum (1) layers feeding a soft-max divider
struct SoftMaxNet : BpFixture {
  BpLayer* ex = nullptr;
  BpLayer* sum = nullptr;
  BpLayer* sm = nullptr;
  SoftMaxBpUnitSpec* sms = nullptr;
  // Passing both as false leaves out the sum projection, which gives the divider the single
  // receiving group it must complain about.
  explicit SoftMaxNet(bool both = true) {
    ex = AddLayer("exp", 1);
    sum = AddLayer("sum", 1);
    sm = AddLayer("sm", 1);
    // The order of the projections matters: the divider reads its first receiving group as
    // numerator and its second as divisor.
    AddPrjn(sm, ex);
    if (both) AddPrjn(sm, sum);
    sms = static_cast<SoftMaxBpUnitSpec*>(net->specs.NewEl(1, SoftMaxBpUnitSpec::StatTypeDef()));
    EXPECT_TRUE(sm->SetUnitSpec(sms));
    BuildAll();
  }
};

TEST(SoftMaxBpUnitSpec, DividesAndNeverLearns) {
  SoftMaxNet s;
  BpUnit* u = s.U(s.sm, 0);
  s.U(s.ex, 0)->act = 2.0f;
  s.U(s.sum, 0)->act = 8.0f;
  const float w0 = u->recv.FastEl(0)->OwnCn(0, BaseCons::WT);
  u->net = 3.0f;
  // Net stays at 3 because the divider needs no net input; Compute_Act reads the senders'
  // activations directly, here 2 / 8 = 0.25.
  s.sms->Compute_Netin(u, s.net);
  EXPECT_EQ(u->net, 3.0f);
  s.sms->Compute_Act(u, s.net);
  EXPECT_FLOAT_EQ(u->act, 0.25f);
  // a zero sum gives the floor, not inf or NaN
  s.U(s.sum, 0)->act = 0.0f;
  s.sms->Compute_Act(u, s.net);
  EXPECT_EQ(u->act, FLT_MIN);
  // A zero numerator over a valid sum ends at the same floor, so act stays above zero.
  s.U(s.ex, 0)->act = 0.0f;
  s.U(s.sum, 0)->act = 1.0f;
  s.sms->Compute_Act(u, s.net);
  EXPECT_EQ(u->act, FLT_MIN);
  u->dEdNet = 1.0f;
  // A pending weight change, together with the error above, gives both learning steps something to
  // apply; the weight must still come out exactly equal.
  u->recv.FastEl(0)->OwnCn(0, BaseCons::DWT) = 1.0f;
  s.sms->Compute_dWt(u, s.net);
  s.sms->Compute_Weights(u, s.net);
  EXPECT_EQ(u->recv.FastEl(0)->OwnCn(0, BaseCons::WT), w0);
}

TEST(SoftMaxBpUnitSpec, OneGroupReportsEveryPass) {
  SoftMaxNet s(false);
  BpUnit* u = s.U(s.sm, 0);
  u->act = 0.7f;
  taMsgCapture cap;
  // Two passes must give two errors, so the report isn't limited to the first, and act keeps the
  // value set beforehand.
  s.net->Compute_NetinAct();
  s.net->Compute_NetinAct();
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_TRUE(cap.Contains("*** SoftMaxBpUnitSpec: expecting one one-to-one projection from"));
  EXPECT_FLOAT_EQ(u->act, 0.7f);
}

TEST(BpContextSpec, CopiesWithHysteresis) {
  BpFixture f;
  BpLayer* hid = f.AddLayer("hid", 1);
  BpLayer* ctx = f.AddLayer("ctx", 1);
  f.AddPrjn(ctx, hid);
  auto* cs = static_cast<BpContextSpec*>(f.net->specs.NewEl(1, BpContextSpec::StatTypeDef()));
  // hysteresis_c is the complement of hysteresis: the weight of the new value, against 0.3 for the
  // old one.
  EXPECT_FLOAT_EQ(cs->hysteresis_c, 0.7f);
  EXPECT_EQ(cs->variable, "act");
  ASSERT_TRUE(ctx->SetUnitSpec(cs));
  f.BuildAll();
  BpUnit* c = f.U(ctx, 0);
  EXPECT_FLOAT_EQ(c->act, 0.5f);   // initial_act
  f.U(hid, 0)->act = 1.0f;
  cs->Compute_Act(c, f.net);
  // The sender's 1.0 is blended with the old activation 0.5, giving 0.85.
  EXPECT_FLOAT_EQ(c->act, 0.7f * 1.0f + 0.3f * 0.5f);
  cs->hysteresis = 0.0f;
  cs->variable = "err";
  cs->unit_flags = Unit::COMP;
  // Needed after the edits above: it recomputes hysteresis_c and looks up the member that variable
  // names.
  cs->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(cs->hysteresis_c, 1.0f);
  c->err = 0.0f;
  cs->Compute_Act(c, f.net);
  // Only the destination is renamed: the hidden unit's act of 1.0 lands in err, with nothing kept
  // of the old value.
  EXPECT_FLOAT_EQ(c->err, 1.0f);
  EXPECT_TRUE(c->HasExtFlag(Unit::COMP));
  // learning steps do nothing
  c->dEdA = 3.0f;
  cs->Compute_dEdA(c, f.net);
  cs->Compute_dEdNet(c, f.net);
  EXPECT_EQ(c->dEdA, 3.0f);
}

TEST(BpContextSpec, UnknownVariableReportsAndCopiesNothing) {
  BpContextSpec cs;
  taMsgCapture cap;
  cs.variable = "no_such_var";
  cs.UpdateAfterEdit();
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Contains("BpContextSpec: could not find variable:"));
  EXPECT_EQ(cs.var_md(), nullptr);
  cap.Clear();
  cs.variable = "flat_idx";   // a member, but not a float
  cs.UpdateAfterEdit();
  EXPECT_EQ(cap.errors(), 1);
  BpUnit u;
  u.act = 0.4f;
  // With no usable variable the spec returns without touching the unit, so the missing network and
  // connections do no harm here.
  cs.Compute_Act(&u, nullptr);
  EXPECT_FLOAT_EQ(u.act, 0.4f);
}

}  // namespace

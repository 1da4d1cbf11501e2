// The Bp connection and unit specs: update rules, error functions, schedules, defaults.

#include <cmath>
#include <sstream>

#include "bp_fixture.h"
#include "BpCon.h"
#include "BpRecvCons.h"
#include "BpSendCons.h"
#include "MTRnd.h"
#include "RecvCons.h"
#include "taMsgSink.h"

namespace {

// one spec, one connection: the three momentum rules on known values
struct RuleCase {
  BpConSpec::MomentumType type;
  float momentum;
  // Starting values. The rules take all three by reference and change them in place, so the want_
  // fields below hold wt and pdw as they stand after one call.
  float wt, dwt, pdw;
  float want_wt, want_pdw;
};

// Each rule keeps a different quantity in pdw. With the first three rows' values, AFTER_LRATE
// keeps the scaled step, pdw = 0.5 * 2 + 0.9 = 1.9 and wt = 2.9; BEFORE_LRATE keeps the unscaled
// sum, pdw = 2.9 and wt = 1 + 0.5 * 2.9 = 2.45; NORMALIZED weighs dwt by 1 - momentum first, pdw =
// 1.1 and wt = 1.55.
TEST(BpConSpec, MomentumRulesTable) {
  // cur_lrate 0.5 everywhere
  const RuleCase cases[] = {
      {BpConSpec::AFTER_LRATE, 0.9f, 1.0f, 2.0f, 1.0f, 1.0f + 0.5f * 2.0f + 0.9f * 1.0f, 0.5f * 2.0f + 0.9f},
      {BpConSpec::BEFORE_LRATE, 0.9f, 1.0f, 2.0f, 1.0f, 1.0f + 0.5f * (2.0f + 0.9f), 2.0f + 0.9f},
      {BpConSpec::NORMALIZED, 0.9f, 1.0f, 2.0f, 1.0f, 1.0f + 0.5f * (0.1f * 2.0f + 0.9f), 0.1f * 2.0f + 0.9f},
      // momentum 0: every rule reduces to wt += cur_lrate * dwt
      {BpConSpec::AFTER_LRATE, 0.0f, 1.0f, 2.0f, 5.0f, 2.0f, 1.0f},
      {BpConSpec::BEFORE_LRATE, 0.0f, 1.0f, 2.0f, 5.0f, 2.0f, 2.0f},
      {BpConSpec::NORMALIZED, 0.0f, 1.0f, 2.0f, 5.0f, 2.0f, 2.0f},
  };
  for (const RuleCase& c : cases) {
    BpConSpec sp;
    sp.momentum = c.momentum;
    sp.momentum_type = c.type;
    sp.lrate = 0.5f;
    // The rules use values derived from the settings, momentum_c from momentum and cur_lrate from
    // lrate, so both calls come after the members are written.
    sp.UpdateAfterEdit();
    sp.SetCurLrate(0);
    float wt = c.wt, dwt = c.dwt, pdw = c.pdw;
    if (c.type == BpConSpec::AFTER_LRATE) sp.C_AFT_Compute_Weights(wt, dwt, pdw);
    else if (c.type == BpConSpec::BEFORE_LRATE) sp.C_BEF_Compute_Weights(wt, dwt, pdw);
    else sp.C_NRM_Compute_Weights(wt, dwt, pdw);
    EXPECT_NEAR(wt, c.want_wt, 1e-6) << "type " << c.type << " momentum " << c.momentum;
    EXPECT_NEAR(pdw, c.want_pdw, 1e-6);
    // The update consumes dwt: it must be left at zero, or the next trial's changes would add to
    // ones already applied.
    EXPECT_EQ(dwt, 0.0f);
  }
}

TEST(BpConSpec, FreshNormalizedSpecLearnsAtFullRate) {
  // momentum_c is derived (1 - momentum) from construction on, not only after an edit
  BpConSpec sp;
  sp.momentum_type = BpConSpec::NORMALIZED;
  EXPECT_FLOAT_EQ(sp.momentum_c, 1.0f);
  float wt = 0.0f, dwt = 1.0f, pdw = 0.0f;
  // No UpdateAfterEdit comes before this call. With momentum_c = 1 the step is 0.2 * (1 * 1 + 0) =
  // 0.2; a momentum_c left at zero would keep the weight at 0.
  sp.C_NRM_Compute_Weights(wt, dwt, pdw);
  EXPECT_FLOAT_EQ(wt, 0.2f);
}

TEST(BpConSpec, DefaultsAndCopy) {
  BpConSpec sp;
  EXPECT_FLOAT_EQ(sp.lrate, 0.2f);
  EXPECT_FLOAT_EQ(sp.cur_lrate, 0.2f);
  EXPECT_EQ(sp.momentum_type, BpConSpec::BEFORE_LRATE);
  EXPECT_FALSE(sp.lrate_sched.interpolate);
  EXPECT_EQ(sp.decay_fun, nullptr);
  EXPECT_EQ(sp.min_obj_type, BpCon::StatTypeDef());
  sp.momentum = 0.5f;
  sp.decay_fun = Bp_Simple_WtDecay;
  // Defaults must undo the two edits above and also refresh what depends on them, since momentum_c
  // has to match the reset momentum.
  sp.Defaults();
  EXPECT_FLOAT_EQ(sp.momentum, 0.0f);
  EXPECT_FLOAT_EQ(sp.momentum_c, 1.0f);   // the update after Defaults derived it
  EXPECT_EQ(sp.decay_fun, nullptr);

  BpConSpec a, b;
  a.lrate = 0.7f;
  a.momentum = 0.3f;
  a.decay_fun = Bp_WtElim_WtDecay;
  b.Copy(a);
  EXPECT_FLOAT_EQ(b.lrate, 0.7f);
  EXPECT_FLOAT_EQ(b.momentum, 0.3f);
  EXPECT_EQ(b.decay_fun, &Bp_WtElim_WtDecay);
}

TEST(BpConSpec, DecayFunctions) {
  BpConSpec sp;
  sp.decay = 0.1f;
  float wt = 2.0f, dwt = 0.0f;
  Bp_Simple_WtDecay(&sp, wt, dwt);
  // The decay is subtracted from dwt and wt is left alone: 0 - 0.1 * 2 = -0.2.
  EXPECT_FLOAT_EQ(dwt, -0.2f);
  // weight elimination pulls towards zero from both sides
  for (float w : {0.5f, -0.5f, 3.0f, -3.0f}) {
    float d = 0.0f;
    Bp_WtElim_WtDecay(&sp, w, d);
    EXPECT_LT(d * w, 0.0f) << "w " << w;
    // The pull fades for large weights: w = 0.5 gives -0.1 / 1.5625 = -0.064, while w = 3 gives
    // only -0.6 / 100 = -0.006.
    EXPECT_NEAR(d, -0.1f * 2.0f * w / ((1 + w * w) * (1 + w * w)), 1e-7);
  }
  // decay 0 still runs, and changes nothing
  sp.decay = 0.0f;
  sp.decay_fun = Bp_Simple_WtDecay;
  wt = 1.0f;
  dwt = 0.5f;
  float pdw = 0.0f;
  sp.C_BEF_Compute_Weights(wt, dwt, pdw);
  EXPECT_FLOAT_EQ(wt, 1.0f + 0.2f * 0.5f);
  // decay acts on dwt before the rule, so it is scaled by the learning rate
  sp.decay = 0.5f;
  wt = 1.0f;
  dwt = 0.0f;
  pdw = 0.0f;
  sp.C_BEF_Compute_Weights(wt, dwt, pdw);
  // Decay makes dwt 0 - 0.5 * 1 = -0.5, and the rule then scales it by the rate 0.2, so wt ends at
  // 0.9 and not at 0.5.
  EXPECT_FLOAT_EQ(wt, 1.0f - 0.2f * 0.5f);
}

TEST(BpConSpec, DecayFunByName) {
  BpConSpec sp;
  taMsgCapture cap;
  EXPECT_TRUE(sp.SetDecayFunName("Bp_WtElim_WtDecay"));
  EXPECT_EQ(sp.decay_fun, &Bp_WtElim_WtDecay);
  EXPECT_EQ(sp.GetDecayFunName(), "Bp_WtElim_WtDecay");
  EXPECT_FALSE(sp.SetDecayFunName("NoSuchDecay"));
  EXPECT_EQ(cap.errors(), 1);
  // A name that isn't found reports one error and keeps the function chosen before, so a mistyped
  // name doesn't switch decay off.
  EXPECT_EQ(sp.decay_fun, &Bp_WtElim_WtDecay);
  EXPECT_TRUE(sp.SetDecayFunName(""));
  EXPECT_EQ(sp.decay_fun, nullptr);
}

// the chosen functions are saved and loaded by name, and copied
TEST(BpSpecs, FunctionsAreSavedByName) {
  BpConSpec cs;
  ASSERT_TRUE(cs.SetDecayFunName("Bp_WtElim_WtDecay"));
  BpUnitSpec us;
  ASSERT_TRUE(us.SetErrFunName("Bp_CrossEnt_Error"));
  std::ostringstream cos, uos;
  ASSERT_TRUE(cs.Save_strm(cos));
  ASSERT_TRUE(us.Save_strm(uos));
  EXPECT_NE(cos.str().find("decay_fun = Bp_WtElim_WtDecay;"), std::string::npos) << cos.str();
  BpConSpec cs2;
  BpUnitSpec us2;
  std::istringstream cis(cos.str()), uis(uos.str());
  ASSERT_TRUE(cs2.Load_strm(cis, "mem"));
  ASSERT_TRUE(us2.Load_strm(uis, "mem"));
  EXPECT_EQ(cs2.decay_fun, &Bp_WtElim_WtDecay);
  EXPECT_EQ(us2.err_fun, &Bp_CrossEnt_Error);
  BpConSpec none;
  ASSERT_TRUE(none.SetDecayFunName(""));
  std::ostringstream nos;
  ASSERT_TRUE(none.Save_strm(nos));
  std::istringstream nis(nos.str());
  // cs2 still holds a decay function from the load above, so this shows that the file states a
  // null function too. If the saver left it out, the old pointer would survive the load.
  ASSERT_TRUE(cs2.Load_strm(nis, "mem"));
  EXPECT_EQ(cs2.decay_fun, nullptr);
  BpConSpec cp(cs);
  EXPECT_EQ(cp.decay_fun, &Bp_WtElim_WtDecay);
}

TEST(BpConSpec, LrateSchedule) {
  BpConSpec sp;
  sp.lrate = 0.4f;
  sp.SetCurLrate(10);   // empty schedule
  EXPECT_FLOAT_EQ(sp.cur_lrate, 0.4f);
  // Makes seven steps 50 counts apart, starting at 0, 50 and so on up to 300. Their values are
  // factors on lrate, not rates themselves.
  sp.LogLrateSched(50, 7);
  ASSERT_EQ(sp.lrate_sched.size, 7);
  const float want[7] = {1.0f, 0.5f, 0.2f, 0.1f, 0.05f, 0.02f, 0.01f};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(sp.lrate_sched.FastEl(i)->start_ctr, i * 50);
    EXPECT_NEAR(sp.lrate_sched.FastEl(i)->start_val, want[i], 1e-7);
  }
  sp.SetCurLrate(0);
  EXPECT_FLOAT_EQ(sp.cur_lrate, 0.4f);
  // Count 120 lies between the entries starting at 100 and 150, so the earlier one holds: 0.4 *
  // 0.2 = 0.08.
  sp.SetCurLrate(120);   // steps, no interpolation
  EXPECT_FLOAT_EQ(sp.cur_lrate, 0.4f * 0.2f);
  // Past the last start, 300, the last factor stays in force; a count before the first start, as
  // below, gives the full rate.
  sp.SetCurLrate(1000);
  EXPECT_FLOAT_EQ(sp.cur_lrate, 0.4f * 0.01f);
  sp.SetCurLrate(-1);
  EXPECT_FLOAT_EQ(sp.cur_lrate, 0.4f);
  sp.LogLrateSched(10, 2.9f);   // truncated
  EXPECT_EQ(sp.lrate_sched.size, 2);
}

TEST(BpConSpec, LogLrateSchedRefusesBadCounts) {
  BpConSpec sp;
  sp.LogLrateSched(50, 3);
  taMsgCapture cap;
  // Each bad count must report one error and leave the three entries made above. NaN fails every
  // ordered comparison, so a check written only as "too small or too large" would let it through,
  // and 1e12 doesn't fit in a 32-bit int.
  for (float n : {-1.0f, NAN, INFINITY, 1e12f}) {
    sp.LogLrateSched(50, n);
    EXPECT_EQ(sp.lrate_sched.size, 3) << n;
  }
  EXPECT_EQ(cap.errors(), 4);
}

// in (37) -> out (3): groups long enough for the vector loops and their remainders
struct WideGroups : BpFixture {
  // Members are initialized in the order they are declared, after the BpFixture base: both layers
  // must stand before prj, which connects them, and BuildAll waits for the constructor body. The
  // size 37 leaves a remainder for vector widths of 4, 8 and 16.
  BpLayer* in = AddLayer("in", 37);
  BpLayer* out = AddLayer("out", 3);
  Projection* prj = AddPrjn(out, in);
  WideGroups() { BuildAll(3); }
  BpConSpec* cs() { return CSpec(prj); }
  // The output layer has a single projection, so a receiver's first group holds all its
  // connections.
  RecvCons* Rg(int r) { return U(out, r)->recv.FastEl(0); }
  // every connection's wt, dwt and pdw, receiver by receiver
  std::vector<float> Vals() {
    std::vector<float> v;
    for (int r = 0; r < 3; ++r)
      for (int i = 0; i < Rg(r)->size; ++i)
        for (int var : {(int)BaseCons::WT, (int)BaseCons::DWT, (int)BpConSpec::PDW}) v.push_back(Rg(r)->OwnCn(i, var));
    return v;
  }
  // The values depend only on the receiver and the connection index, so each call restores the
  // same state and two ways of updating can start from equal numbers. Weights, dwt and pdw take
  // both signs and zero; wt, for example, is zero at i = 11.
  void Scramble() {
    for (int r = 0; r < 3; ++r)
      for (int i = 0; i < Rg(r)->size; ++i) {
        Rg(r)->OwnCn(i, BaseCons::WT) = 0.37f * (float)(i - 11) / (float)(r + 1);
        Rg(r)->OwnCn(i, BaseCons::DWT) = 0.013f * (float)((i * 7) % 9 - 4);
        Rg(r)->OwnCn(i, BpConSpec::PDW) = -0.021f * (float)((i * 5) % 7 - 3);
      }
  }
};

// A group's Init_Weights gives, bit for bit, what BpConSpec::C_Init_Weights gives connection
// by connection from the same seed (the same draws in the same order), dwt and pdw cleared.
TEST(BpConSpec, InitWeightsGroupPassEqualsTheConnectionStep) {
  WideGroups g;
  g.cs()->wt_limits.type = WeightLimits::MIN_MAX;
  g.cs()->wt_limits.min = -0.3f;
  g.cs()->wt_limits.max = 0.35f;
  for (Random::Type t : {Random::UNIFORM, Random::GAUSSIAN, Random::NONE}) {
    SCOPED_TRACE(testing::Message() << "type " << t);
    g.cs()->rnd.type = t;
    // Starting from non-zero values shows up any wt, dwt or pdw that the pass fails to overwrite.
    g.Scramble();
    MTRnd::InitSeeds(29);
    for (int r = 0; r < 3; ++r) g.cs()->Init_Weights(g.Rg(r), g.U(g.out, r), g.net);
    const std::vector<float> group = g.Vals();
    // One further draw stands for the generator's state: a pass that took more or fewer random
    // numbers than the other would normally leave a different next value, even if the weights
    // agreed.
    const float after_group = (float)g.cs()->rnd.Gen(-1);
    g.Scramble();
    MTRnd::InitSeeds(29);
    // Receivers outside, connections inside: each draw advances the shared generator, so another
    // order would hand the same numbers to different weights.
    for (int r = 0; r < 3; ++r)
      for (int i = 0; i < g.Rg(r)->size; ++i) {
        g.cs()->C_Init_Weights(g.Rg(r), i, g.U(g.out, r), g.U(g.in, i), g.net);
        g.cs()->C_Init_dWt(g.Rg(r), i, g.U(g.out, r), g.U(g.in, i), g.net);
      }
    EXPECT_EQ(group, g.Vals());
    EXPECT_EQ(after_group, (float)g.cs()->rnd.Gen(-1));   // the generator ends in the same state
  }
}

// The group update equals the per-connection rule bit for bit, for every rule, with decay.
TEST(BpConSpec, GroupUpdateEqualsTheConnectionRule) {
  WideGroups g;
  BpConSpec* cs = g.cs();
  cs->lrate = 0.3f;
  cs->momentum = 0.7f;
  for (const char* decay : {"", "Bp_Simple_WtDecay", "Bp_WtElim_WtDecay"})
    for (auto mt : {BpConSpec::AFTER_LRATE, BpConSpec::BEFORE_LRATE, BpConSpec::NORMALIZED}) {
      SCOPED_TRACE(testing::Message() << "rule " << mt << " decay " << decay);
      cs->momentum_type = mt;
      cs->decay = 0.01f;
      ASSERT_TRUE(cs->SetDecayFunName(decay));
      // The rule, decay function and settings change on every pass, so the derived values and
      // cur_lrate are refreshed before either way of updating runs.
      cs->UpdateAfterEdit();
      cs->SetCurLrate(0);
      g.Scramble();
      for (int r = 0; r < 3; ++r) cs->Compute_Weights(g.Rg(r), g.U(g.out, r), g.net);
      // Vals returns a copy, which the next Scramble can't touch.
      const std::vector<float> group = g.Vals();
      g.Scramble();
      for (int r = 0; r < 3; ++r)
        for (int i = 0; i < g.Rg(r)->size; ++i) {
          // References into the group, so the rule writes its results where Vals reads them.
          float& wt = g.Rg(r)->OwnCn(i, BaseCons::WT);
          float& dwt = g.Rg(r)->OwnCn(i, BaseCons::DWT);
          float& pdw = g.Rg(r)->OwnCn(i, BpConSpec::PDW);
          if (mt == BpConSpec::AFTER_LRATE) cs->C_AFT_Compute_Weights(wt, dwt, pdw);
          else if (mt == BpConSpec::BEFORE_LRATE) cs->C_BEF_Compute_Weights(wt, dwt, pdw);
          else cs->C_NRM_Compute_Weights(wt, dwt, pdw);
        }
      // The comparison is exact, with no tolerance: a vector loop that orders or rounds its
      // arithmetic differently from the single-connection rule fails here.
      EXPECT_EQ(group, g.Vals());
    }
}

// the error functions on one unit: target, activation, tolerance
struct ErrCase {
  const char* fun;
  // dEdA0 is the derivative the unit holds before the call, since the error functions add to dEdA
  // and don't replace it.
  float err_tol, targ, act, dEdA0;
  float want_err, want_dEdA;
  float min = 0.0f, max = 1.0f;   // act_range
};

TEST(BpUnitSpec, ErrorFunctionsTable) {
  // With t = 1 the (1 - t) * log(1 - p) term drops out, leaving log(0.2), about -1.61. The
  // expected err is thus a log likelihood: zero or below, and lower for a worse fit.
  const float ce_err = 1.0f * std::log(0.2f);   // t = 1, p = 0.2
  const ErrCase cases[] = {
      {"Bp_Squared_Error", 0.0f, 1.0f, 0.2f, 0.0f, 0.64f, 0.8f},
      {"Bp_Squared_Error", 0.0f, 0.0f, 0.5f, 1.0f, 0.25f, 0.5f},            // dEdA adds
      {"Bp_Squared_Error", 0.1f, 1.0f, 0.9f, 0.3f, 0.01f, 0.4f},            // |d| == tol counts as error
      {"Bp_Squared_Error", 0.1f, 1.0f, 0.95f, 0.3f, 0.0f, 0.3f},            // inside tolerance
      {"Bp_Squared_Error", 0.0f, 0.5f, 0.5f, 0.3f, 0.0f, 0.3f},             // exact with tolerance 0
      {"Bp_CrossEnt_Error", 0.0f, 1.0f, 0.2f, 0.0f, ce_err, 0.8f / (0.2f * 0.8f)},
      {"Bp_CrossEnt_Error", 0.5f, 1.0f, 0.8f, 0.3f, 0.0f, 0.3f},
      // range -1..1: p = (act - min) scale = 0.5, t = 1, dEdA = d / ((act - min)(max - act) scale)
      {"Bp_CrossEnt_Error", 0.0f, 1.0f, 0.0f, 0.0f, std::log(0.5f), 1.0f / (1.0f * 1.0f * 0.5f), -1.0f, 1.0f},
      {"Bp_CrossEnt_Error", 0.0f, -1.0f, 0.5f, 0.0f, std::log(0.25f), -1.5f / (1.5f * 0.5f * 0.5f), -1.0f, 1.0f},
  };
  for (const ErrCase& c : cases) {
    BpUnitSpec sp;
    ASSERT_TRUE(sp.SetErrFunName(c.fun));
    sp.err_tol = c.err_tol;
    sp.act_range.Set(c.min, c.max);
    BpUnit u;
    u.ext_flag = Unit::TARG;
    u.targ = c.targ;
    u.act = c.act;
    u.dEdA = c.dEdA0;
    // A marker no row expects: inside the tolerance err must be written as 0, not left as it was.
    u.err = 99.0f;
    sp.Compute_Error(&u, nullptr);
    EXPECT_NEAR(u.err, c.want_err, 1e-5) << c.fun << " t " << c.targ << " a " << c.act;
    EXPECT_NEAR(u.dEdA, c.want_dEdA, 1e-4) << c.fun << " t " << c.targ << " a " << c.act;
  }
}

TEST(BpUnitSpec, ErrorOnlyOnTargets) {
  BpUnitSpec sp;
  BpUnit u;
  u.targ = 1.0f;
  u.act = 0.0f;
  u.err = 7.0f;
  sp.Compute_Error(&u, nullptr);
  // Without a target flag the unit is passed over entirely, so err keeps its old 7 although targ
  // and act differ by 1.
  EXPECT_EQ(u.err, 7.0f);
  EXPECT_EQ(u.dEdA, 0.0f);
}

TEST(BpUnitSpec, CrossEntropyOnClampedUnitStaysFinite) {
  // an input that is also a target, clamped at the end of the range
  BpUnitSpec sp;
  sp.SetErrFunName("Bp_CrossEnt_Error");
  BpUnit u;
  u.ext_flag = Unit::TARG_EXT;
  u.act = 0.0f;
  u.targ = 1.0f;
  // Here p = 0, so the plain formulas would take log(0) and divide by (act - min) = 0. The
  // function has to bound both, and still keep the sign that pushes the activation up towards the
  // target.
  sp.Compute_Error(&u, nullptr);
  EXPECT_TRUE(std::isfinite(u.dEdA));
  EXPECT_TRUE(std::isfinite(u.err));
  EXPECT_GT(u.dEdA, 0.0f);
}

TEST(BpUnitSpec, ConstructedAgainstDefaults) {
  BpUnitSpec sp;
  EXPECT_FLOAT_EQ(sp.err_tol, 0.0f);
  EXPECT_EQ(sp.err_fun, &Bp_Squared_Error);
  EXPECT_FLOAT_EQ(sp.sse_tol, 0.0f);
  EXPECT_EQ(sp.min_obj_type, BpUnit::StatTypeDef());
  EXPECT_EQ(sp.bias_con_type, BpCon::StatTypeDef());
  // A constructed spec and one after Defaults differ on purpose in this test: tolerance 0 with
  // squared error before, 0.05 with cross entropy after. Changing either set alone must not alter
  // the other.
  sp.Defaults();
  EXPECT_FLOAT_EQ(sp.err_tol, 0.05f);
  EXPECT_EQ(sp.err_fun, &Bp_CrossEnt_Error);
  EXPECT_EQ(sp.GetErrFunName(), "Bp_CrossEnt_Error");
  EXPECT_FLOAT_EQ(sp.sse_tol, 0.5f);
  taMsgCapture cap;
  EXPECT_FALSE(sp.SetErrFunName("Nope"));
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_EQ(sp.err_fun, &Bp_CrossEnt_Error);
}

TEST(BpUnitSpec, ActivationAndDerivative) {
  BpUnitSpec sp;
  sp.act_range.min = -1.0f;
  sp.act_range.max = 1.0f;
  sp.sig.gain = 2.0f;
  sp.UpdateAfterEdit();
  BpUnit u;
  u.net = 0.3f;
  sp.Compute_Act(&u, nullptr);
  // The gain multiplies net before the sigmoid: 2 * 0.3 = 0.6, so s is about 0.646 and act,
  // stretched to the range -1 to 1, about 0.291.
  const float s = 1.0f / (1.0f + std::exp(-0.6f));
  EXPECT_NEAR(u.act, -1.0f + 2.0f * s, 1e-6);
  u.dEdA = 0.5f;
  sp.Compute_dEdNet(&u, nullptr);
  // The factors are gain, dEdA, (act - min), (max - act) and 1 / (max - min) = 0.5, which together
  // give about 0.458. The derivative is taken from act, so Compute_Act must run first.
  EXPECT_NEAR(u.dEdNet, 2.0f * 0.5f * (u.act + 1.0f) * (1.0f - u.act) * 0.5f, 1e-6);
  // input units take ext and keep their net
  u.ext_flag = Unit::EXT;
  u.ext = 0.25f;
  u.net = 5.0f;
  sp.Compute_Netin(&u, nullptr);
  sp.Compute_Act(&u, nullptr);
  EXPECT_EQ(u.net, 5.0f);
  EXPECT_EQ(u.act, 0.25f);
}

}  // namespace

#include "DataTable.h"

namespace {

TEST(BpUnitSpec, GraphActFunRows) {
  BpUnitSpec sp;
  auto* dt = new DataTable;
  taBase::Ref(dt);
  sp.GraphActFun(dt, -1.0f, 1.0f);
  int want_rows = 0;
  // Repeats the float steps because 0.01f isn't exact: the rounding that builds up decides whether
  // the last x still counts as within 1.0, so a fixed row count would be fragile.
  for (float x = -1.0f; x <= 1.0f; x += 0.01f) ++want_rows;   // single-precision steps
  EXPECT_EQ(dt->rows, want_rows);
  EXPECT_GE(want_rows, 200);
  int ni = -1, ai = -1;
  ASSERT_NE(dt->FindMakeColName("Netin", ni, taBase::VT_FLOAT), nullptr);
  ASSERT_NE(dt->FindMakeColName("Act", ai, taBase::VT_FLOAT), nullptr);
  // FindMakeColName adds a column it can't find, so a count still at 2 proves that GraphActFun
  // made both names with this type.
  EXPECT_EQ(dt->cols(), 2);
  EXPECT_NEAR(dt->GetValAsFloat(ni, 0), -1.0f, 1e-6);
  // Row 100 is at about -1 + 100 * 0.01 = 0, where the sigmoid gives one half.
  EXPECT_NEAR(dt->GetValAsFloat(ai, 100), 0.5f, 1e-3);
  // min above max: no rows, the columns still made
  sp.GraphActFun(dt, 1.0f, -1.0f);
  // The table still held the first graph's rows, so this also shows that a new graph clears the
  // old one.
  EXPECT_EQ(dt->rows, 0);
  EXPECT_EQ(dt->cols(), 2);
  // without a table and outside a project there is nothing to write to
  taMsgCapture cap;
  sp.GraphActFun(nullptr);
  EXPECT_EQ(cap.errors(), 1);
  // Gives back the reference taken with Ref above, which kept the table alive through the calls.
  taBase::unRefDone(dt);
}

}  // namespace

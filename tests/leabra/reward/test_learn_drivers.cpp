// Learning drivers: the thalamic broadcast, the learn-flag driver and the two learn-flag
// connection specs.

#include <gtest/gtest.h>

#include <cmath>

#include "LearnDriverLayerSpec.h"
#include "LearnFlagDeltaConSpec.h"
#include "LearnFlagHebbConSpec.h"
#include "ThalLayerSpec.h"
#include "reward_fixture.h"

namespace {

// a two-unit driver layer projecting fully into hidden
struct DriverNet : RewardNet {
  LeabraLayer* drv = nullptr;
  LearnDriverLayerSpec* ls = nullptr;
  DriverNet() {
    drv = AddLayer("Driver", 2);
    // Only hidden is wired to the driver, so output can serve as the layer no flag may reach.
    AddMarker(hid, drv);
    ls = NewSpec<LearnDriverLayerSpec>();
    drv->SetLayerSpec(ls);
    BuildAll();
  }
};

// the weight changes a learn-flag spec makes on the input -> hidden group of input unit 0, with
// hidden unit 0 allowed to learn and the others not
template <class Spec> struct FlagNet : RewardNet {
  // Shared by the input to hidden projection, so a test can change its settings after the build
  // and before calling DWt.
  Spec* cs = nullptr;
  FlagNet() {
    cs = UseConSpec<Spec>(hid_in);
    cs->lrate = 0.1f;
    cs->SetCurLrate(net, 0);
    BuildAll();
    LeabraUnit* su = U(in, 0);
    // The sender's two phase values differ so that a rule reading the wrong phase gives a
    // different result; the receivers' difference is 0.6 - 0.2 = 0.4.
    su->act_m = 0.4f;
    su->act_p = 0.8f;
    for (int i = 0; i < hid->units.leaves; ++i) {
      U(hid, i)->act_m = 0.2f;
      U(hid, i)->act_p = 0.6f;
      U(hid, i)->ClearLearnFlag();
    }
    U(hid, 0)->SetLearnFlag();
  }
  // Gives every receiver the same dopamine value, runs the rule on input unit 0's sending group
  // alone and returns one change per connection. The tests read entry 0 as the flagged hidden unit
  // 0.
  std::vector<float> DWt(float dav) {
    for (int i = 0; i < hid->units.leaves; ++i) U(hid, i)->dav = dav;
    LeabraSendCons* sg = SendGp(in, 0);
    // Cleared first, so a second call on the same net returns only its own changes.
    for (int c = 0; c < sg->size; ++c) sg->OwnCn(c, BaseCons::DWT) = 0.0f;
    cs->Compute_dWt_CtLeabraXCAL(sg, U(in, 0), net);
    std::vector<float> d;
    for (int c = 0; c < sg->size; ++c) d.push_back(sg->OwnCn(c, BaseCons::DWT));
    return d;
  }
};

}  // namespace

TEST(RewardLearnDriver, LastDriverUnitDecidesAndTheThresholdIsStrict) {
  struct Case {
    float a0, a1;
    bool learn;
  };
  const std::vector<Case> cases = {
      {0.9f, 0.0f, false},   // the second unit comes last and is below threshold
      {0.0f, 0.9f, true},
      {0.9f, 0.1f, false},   // exactly learn_thr clears
      {0.0f, 0.11f, true},
  };
  for (const Case& c : cases) {
    DriverNet f;
    f.U(f.drv, 0)->act_eq = c.a0;
    f.U(f.drv, 1)->act_eq = c.a1;
    for (int i = 0; i < f.hid->units.leaves; ++i) {
      // Each flag starts opposite to the expected result, so a broadcast that writes nothing fails
      // in both directions.
      if (c.learn) f.U(f.hid, i)->ClearLearnFlag();
      else f.U(f.hid, i)->SetLearnFlag();
    }
    f.ls->Send_LearnFlags(f.drv, f.net);
    for (int i = 0; i < f.hid->units.leaves; ++i) EXPECT_EQ(f.U(f.hid, i)->HasLearnFlag(), c.learn) << c.a0 << " " << c.a1;
    EXPECT_FALSE(f.U(f.out, 0)->HasLearnFlag());   // not reached
  }
}

TEST(RewardLearnDriver, FlagsAreSentAtEveryPhaseEndAndClearedAtTrialStart) {
  DriverNet f;
  f.in->Init_InputData(f.net);
  f.drv->Init_InputData(f.net);
  f.drv->layer_type = Layer::INPUT;
  f.SetInput(f.in, {1, 0, 0, 0});
  f.SetInput(f.drv, {0.0f, 0.9f});
  std::vector<int> seen;
  // Records four points in order: minus start, minus end, plus start, plus end.
  f.StepTrial([&](int p, int cyc) {
    if (cyc == RewardNet::kStart || cyc == RewardNet::kEnd) seen.push_back(f.U(f.hid, 0)->HasLearnFlag());
  });
  // The flag is first sent at the minus phase end and survives into the plus phase start, hence 0,
  // 1, 1, 1.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 1}));
  f.net->Trial_Init();
  EXPECT_FALSE(f.U(f.hid, 0)->HasLearnFlag());
}

TEST(RewardLearnDriver, ThalamusSendsEachLiveUnitsActivationEveryCycle) {
  RewardNet f;
  LeabraLayer* th = f.AddLayer("Thal", 3);
  th->layer_type = Layer::INPUT;
  f.AddMarker(f.hid, th);
  auto* ts = f.NewSpec<ThalLayerSpec>();
  th->SetLayerSpec(ts);
  f.BuildAll();
  EXPECT_FALSE(ts->Compute_dWt_FirstPlus_Test(th, f.net));
  // The last unit is the one lesioned because the last live sender wins: if it still sent, hidden
  // would show 0.9 instead of 0.6.
  f.U(th, 2)->Lesion();
  th->Init_InputData(f.net);
  f.SetInput(th, {0.4f, 0.6f, 0.9f});
  int checked[2] = {0, 0};
  f.StepTrial([&](int p, int cyc) {
    // The start and end probes pass -1 and -2, so only real cycles are checked.
    if (cyc < 0) return;
    EXPECT_EQ(f.U(f.hid, 1)->thal, 0.6f);   // the lesioned third unit sends nothing
    ++checked[p];
  });
  // Guards against a trial that never reached the check inside the probe.
  EXPECT_GT(checked[0], 0);   // in every cycle of both phases
  EXPECT_GT(checked[1], 0);
}

TEST(RewardLearnFlagCons, DeltaRuleOnlyIntoFlaggedUnitsScaledByDopamine) {
  struct Case {
    LearnFlagDeltaConSpec::DaModType mod;
    LearnFlagDeltaConSpec::SendAct send;
    float dav, want;
  };
  // plain: 0.1 x (0.6 - 0.2) x sender
  const float plain_m = 0.1f * 0.4f * 0.4f, plain_p = 0.1f * 0.4f * 0.8f;
  // With dopamine at -0.5, plain_m is 0.016: unmodulated it stays 0.016, DA_MOD turns it into
  // -0.008 and DA_MOD_ABS into 0.008. Sending act_p instead doubles the plain change to 0.032.
  const std::vector<Case> cases = {
      {LearnFlagDeltaConSpec::NO_DA_MOD, LearnFlagDeltaConSpec::ACT_M, -0.5f, plain_m},
      {LearnFlagDeltaConSpec::NO_DA_MOD, LearnFlagDeltaConSpec::ACT_P, -0.5f, plain_p},
      {LearnFlagDeltaConSpec::DA_MOD, LearnFlagDeltaConSpec::ACT_M, -0.5f, -0.5f * plain_m},
      {LearnFlagDeltaConSpec::DA_MOD_ABS, LearnFlagDeltaConSpec::ACT_M, -0.5f, 0.5f * plain_m},
  };
  for (const Case& c : cases) {
    FlagNet<LearnFlagDeltaConSpec> f;
    f.cs->da_mod = c.mod;
    f.cs->send_act = c.send;
    const std::vector<float> d = f.DWt(c.dav);
    EXPECT_NEAR(d[0], c.want, 1e-7f) << c.mod << " " << c.send;
    for (size_t i = 1; i < d.size(); ++i) EXPECT_EQ(d[i], 0.0f) << "unflagged receiver " << i;
  }
}

TEST(RewardLearnFlagCons, HebbRuleCorrectsForSenderActivityAndStopsBelowThreshold) {
  FlagNet<LearnFlagHebbConSpec> f;
  f.cs->da_mod = LearnFlagHebbConSpec::DA_MOD;
  LeabraSendCons* sg = f.SendGp(f.in, 0);
  f.in->kwta.pct = 0.25f;
  f.in->acts_p.avg = 0.5f;
  // The denominator is 0.5 - 0.25 x cor, but not less than thresh; a cor of 1 would give 0.25 and
  // so c = 2.
  const float c = 0.5f / std::max(f.cs->savg_cor.thresh, 0.5f + f.cs->savg_cor.cor * (0.25f - 0.5f));
  // The rule works on the linear weight, so the stored one goes through the inverse sigmoid; it is
  // read before DWt runs.
  const float lin = f.cs->wt_sig_fun_inv.Eval(sg->OwnCn(0, LeabraConSpec::LWT));
  const float x = 0.4f;
  // x is the sender's act_m; the trailing factors are dopamine, learning rate and the receiver's
  // act_p.
  const float want = ((c - lin) * x - (1.0f - x) * lin) * -0.5f * 0.1f * 0.6f;
  std::vector<float> d = f.DWt(-0.5f);
  EXPECT_NEAR(d[0], want, 1e-6f);
  // Keeps the comparison above from passing merely because both sides are zero.
  EXPECT_NE(d[0], 0.0f);
  EXPECT_FLOAT_EQ(sg->savg_cor, c);
  for (size_t i = 1; i < d.size(); ++i) EXPECT_EQ(d[i], 0.0f);

  f.in->acts_p.avg = 0.0f;   // below savg_cor.thresh: nothing learns, the correction is still stored
  f.in->kwta.pct = 0.5f;
  // An impossible value, so the last check proves that the correction was written again.
  sg->savg_cor = -1.0f;
  d = f.DWt(-0.5f);
  EXPECT_EQ(d, std::vector<float>(d.size(), 0.0f));
  // With pct at 0.5 the cor term vanishes, leaving 0.5 as the denominator unless thresh is larger.
  EXPECT_FLOAT_EQ(sg->savg_cor, 0.5f / std::max(f.cs->savg_cor.thresh, 0.5f));
}

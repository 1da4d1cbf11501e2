// Context layers of simple recurrent networks: when they copy their hidden source, what they
// copy, and that they take no part in learning.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "LayerActUnitSpec.h"
#include "LeabraContextLayerSpec.h"
#include "LeabraMultCopyLayerSpec.h"
#include "LeabraTICtxtLayerSpec.h"
#include "OneToOnePrjnSpec.h"
#include "taMsgSink.h"
#include "variants_fixture.h"

namespace {

// input -> hidden -> output, with a context layer copying hidden one-to-one and feeding it back
struct SrnNet : VariantNet {
  LeabraLayer* ctx = nullptr;
  LeabraContextLayerSpec* cs = nullptr;

  explicit SrnNet(int n_threads = 1) : VariantNet(n_threads, 4, 5, 4) {
    // Five units to match hidden, because the one-to-one projection pairs the two layers by index.
    ctx = AddLayer("Context", 5);
    LeabraPrjn* copy = AddLPrjn(ctx, hid);
    UsePrjnSpec<OneToOnePrjnSpec>(copy);
    AddLPrjn(hid, ctx);
    cs = NewSpec<LeabraContextLayerSpec>();
    ctx->SetLayerSpec(cs);
    ctx->unit_spec.SetSpec(NewSpec<LayerActUnitSpec>());
    BuildAll();
  }
  // Reads one float field of each unit in leaf order; the member pointer picks the field, so act,
  // act_m and act_p share this helper.
  std::vector<float> Acts(Layer* l, float LeabraUnit::*m = &LeabraUnit::act) const {
    std::vector<float> v;
    for (int i = 0; i < l->units.leaves; ++i) v.push_back(U(l, i)->*m);
    return v;
  }
  void TrialNo(int t) {
    // Has to be set before the trial runs, because the UC_N_TRIAL criterion counts by this number.
    net->trial = t;
    Trial(t);
  }
};

// The expected context value, capped at 0.95. With weights 0.7 and 0.4, hidden 0.95 and previous
// 0.95 give 0.665 + 0.38 = 1.045, which becomes 0.95. prv must be at least as long as hid, since
// hid's size drives the index.
std::vector<float> Mix(const std::vector<float>& hid, const std::vector<float>& prv, float fh, float fp) {
  std::vector<float> v;
  for (size_t i = 0; i < hid.size(); ++i) v.push_back(std::min(0.95f, fh * hid[i] + fp * prv[i]));
  return v;
}

// ti copies hid one-to-one under a TI copy spec and layer-driven units
void UseTiCopy(SrnNet& f, LeabraLayer* ti) {
  f.UsePrjnSpec<OneToOnePrjnSpec>(f.AddLPrjn(ti, f.hid));
  ti->SetLayerSpec(f.NewSpec<LeabraTICtxtLayerSpec>());
  ti->unit_spec.SetSpec(f.NewSpec<LayerActUnitSpec>());
}

}  // namespace

TEST(LeabraContextLayer, CopiesMixOfHiddenAndOwnLastPlusPhaseAndHoldsItThroughTheTrial) {
  SrnNet f;
  f.cs->updt.fm_hid = 0.7f;
  f.cs->updt.fm_prv = 0.4f;
  // Trial 0 gives both layers a plus-phase state for the first mix to draw on.
  f.TrialNo(0);
  for (int t = 1; t < 5; ++t) {
    // Taken before the trial starts, since running it overwrites act_p in both layers. The
    // comparison is exact, so this arithmetic has to match the layer's own to the last bit.
    const std::vector<float> want = Mix(f.Acts(f.hid, &LeabraUnit::act_p), f.Acts(f.ctx, &LeabraUnit::act_p), 0.7f, 0.4f);
    f.TrialNo(t);
    EXPECT_EQ(f.Acts(f.ctx, &LeabraUnit::act_m), want) << "trial " << t;
    EXPECT_EQ(f.Acts(f.ctx, &LeabraUnit::act_p), want) << "trial " << t;   // the plus phase keeps the minus value
    EXPECT_TRUE(f.ctx->hard_clamped);
  }
  EXPECT_EQ(f.cs->decay.event, 0.0f);   // context is not decayed between trials
  // Moved away from zero first, so the check shows that Defaults puts the zero back.
  f.cs->decay.event = 1.0f;
  f.cs->Defaults();
  EXPECT_EQ(f.cs->decay.event, 0.0f);
}

TEST(LeabraContextLayer, UpdatesOnlyOnTheTrialsItsCriterionSelectsOrWhenAsked) {
  struct Case {
    LeabraContextLayerSpec::UpdateCriteria crit;
    int n, offs;
    std::vector<bool> updates;   // trials 1..6
    std::vector<int> manual;     // trials before which an update is requested
  };
  // In the counting rows trial t updates when t + 1 + offs is a multiple of n. With n 3 and offs
  // 1, trials 1 and 4 give 3 and 6; with offs 0, trials 2 and 5 do.
  const std::vector<Case> cases = {
      {LeabraContextLayerSpec::UC_TRIAL, 2, 0, {1, 1, 1, 1, 1, 1}, {}},
      {LeabraContextLayerSpec::UC_MANUAL, 2, 0, {0, 0, 1, 0, 0, 1}, {3, 6}},
      {LeabraContextLayerSpec::UC_N_TRIAL, 2, 0, {1, 0, 1, 0, 1, 0}, {}},
      {LeabraContextLayerSpec::UC_N_TRIAL, 3, 1, {1, 0, 0, 1, 0, 0}, {}},
      {LeabraContextLayerSpec::UC_N_TRIAL, 3, 0, {0, 1, 0, 0, 1, 0}, {2}},   // a request adds to the count
  };
  for (const Case& c : cases) {
    SrnNet f;
    f.cs->update_criteria = c.crit;
    f.cs->n_spec.n_trials = c.n;
    f.cs->n_spec.n_offs = c.offs;
    f.TrialNo(0);
    for (int t = 1; t <= 6; ++t) {
      const std::vector<float> before = f.Acts(f.ctx, &LeabraUnit::act_p);
      // Weights 1 and 0 reduce the mix to a copy of hidden's last plus phase, still capped at
      // 0.95. This test leaves updt alone, so these are the weights the spec must have by default.
      const std::vector<float> hid = Mix(f.Acts(f.hid, &LeabraUnit::act_p), before, 1.0f, 0.0f);
      const bool asked = std::find(c.manual.begin(), c.manual.end(), t) != c.manual.end();
      if (asked) f.net->layers.TriggerContextUpdate();   // reaches every context layer of the network
      f.TrialNo(t);
      // The first entry of updates belongs to trial 1, hence t - 1. On a trial that is not
      // selected the layer must keep its earlier value.
      const bool updated = c.updates[t - 1] || asked;
      EXPECT_EQ(f.Acts(f.ctx, &LeabraUnit::act_p), updated ? hid : before) << "criterion " << c.crit << " trial " << t;
      EXPECT_FALSE(f.ctx->GetUserDataAsBool(LeabraContextLayerSpec::do_update_key));   // the request is used up
    }
  }
}

TEST(LeabraContextLayer, TriggerUpdateRefusesALayerOfAnotherSpec) {
  SrnNet f;
  f.cs->TriggerUpdate(nullptr);
  {
    taMsgCapture cap;
    f.cs->TriggerUpdate(f.hid);
    EXPECT_TRUE(cap.Contains("Spec does not belong to the layer passed as arg")) << cap.Last();
  }
  EXPECT_FALSE(f.hid->HasUserData(LeabraContextLayerSpec::do_update_key));
  f.hid->TriggerContextUpdate();   // an ordinary layer has no context to update
  EXPECT_FALSE(f.hid->HasUserData(LeabraContextLayerSpec::do_update_key));
  f.ctx->TriggerContextUpdate();
  EXPECT_TRUE(f.ctx->GetUserDataAsBool(LeabraContextLayerSpec::do_update_key));
}

TEST(LeabraContextLayer, CountSettingsAreSavedOnlyWhenCountingAndReload) {
  SrnNet f;
  for (auto crit : {LeabraContextLayerSpec::UC_TRIAL, LeabraContextLayerSpec::UC_N_TRIAL}) {
    f.cs->update_criteria = crit;
    // Set in both rounds, so that n_spec missing from the UC_TRIAL text is due to the criterion
    // and not to a default value.
    f.cs->n_spec.n_trials = 5;
    std::ostringstream os;
    ASSERT_TRUE(DumpFile::Save(os, f.cs));
    EXPECT_EQ(os.str().find("n_spec") != std::string::npos, crit == LeabraContextLayerSpec::UC_N_TRIAL) << os.str();
    if (crit != LeabraContextLayerSpec::UC_N_TRIAL) continue;
    LeabraContextLayerSpec back;
    taMsgCapture cap;
    ASSERT_TRUE(DumpFile::LoadText(os.str(), &back));
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    EXPECT_EQ(back.update_criteria, LeabraContextLayerSpec::UC_N_TRIAL);
    EXPECT_EQ(back.n_spec.n_trials, 5);
    EXPECT_EQ(back.decay.event, 0.0f);
  }
}

TEST(LeabraContextLayer, TrainedSrnBitIdenticalForOneAndFourThreads) {
  std::vector<float> res[2];
  for (int k = 0; k < 2; ++k) {
    SrnNet f(k == 0 ? 1 : 4);
    f.net->train_mode = Network::TRAIN;
    for (int t = 0; t < 12; ++t) f.TrialNo(t);
    res[k] = f.Values();
    for (float a : f.Acts(f.ctx)) res[k].push_back(a);
  }
  ASSERT_EQ(res[0].size(), res[1].size());
  // memcmp compares bit patterns, so even 0.0 against -0.0 would fail. The size check above keeps
  // it from reading past the end of a shorter vector.
  EXPECT_EQ(std::memcmp(res[0].data(), res[1].data(), res[0].size() * sizeof(float)), 0);
}

TEST(LeabraContextLayer, UnitWithoutSenderIsReportedAndLeftAsItWas) {
  SrnNet f;
  LeabraLayer* lone = f.AddLayer("Lone", 2);
  lone->SetLayerSpec(f.cs);
  f.BuildAll();
  f.TrialNo(0);
  // A recognisable value written after the trial, to show that the failed clamp leaves the units
  // alone.
  for (int i = 0; i < 2; ++i) f.U(lone, i)->act = 0.3f;
  // The clamp is called by hand outside a trial, so its phase is set by hand too.
  f.net->phase = LeabraNetwork::MINUS_PHASE;
  taMsgCapture cap;
  f.cs->Compute_HardClamp(lone, f.net);
  EXPECT_TRUE(cap.Contains("requires one recv projection!")) << cap.Last();
  EXPECT_EQ(f.U(lone, 0)->act, 0.3f);
  EXPECT_EQ(f.U(lone, 1)->act, 0.3f);
}

namespace {

// a gate unit copying unit "copy" scaled by unit "mult"
struct MultCopyNet : VariantNet {
  LeabraLayer* copy = nullptr;
  LeabraLayer* mult = nullptr;
  LeabraLayer* gate = nullptr;
  LeabraMultCopyLayerSpec* ms = nullptr;

  MultCopyNet() : VariantNet(1, 2, 2, 2) {
    copy = AddLayer("Copy", 1);
    mult = AddLayer("Mult", 1);
    gate = AddLayer("Gate", 1);
    // The order matters: the first projection carries the value and the second the multiplier.
    // Swapped, the row with gain 4 and no one_minus would give 0.5 * min(1, 3.2) = 0.5 instead of
    // 0.8.
    AddLPrjn(gate, copy);
    AddLPrjn(gate, mult);
    ms = NewSpec<LeabraMultCopyLayerSpec>();
    gate->SetLayerSpec(ms);
    BuildAll();
  }
};

}  // namespace

// The result is copy * m, or copy * (1 - m) with one_minus, where m = min(1, gain * mult). Gain 1
// gives 0.8 * 0.5 = 0.4 either way; gain 4 takes m from 2.0 down to 1, hence 0.8 and 0.0.
TEST(LeabraMultCopyLayer, GatesTheCopiedActivationByTheSaturatingMultiplier) {
  struct Case {
    float gain;
    bool one_minus;
    float want;
  };
  const Case cases[] = {{1.0f, false, 0.4f}, {1.0f, true, 0.4f}, {4.0f, false, 0.8f}, {4.0f, true, 0.0f}};
  MultCopyNet f;
  for (const Case& c : cases) {
    f.ms->mult_gain = c.gain;
    f.ms->one_minus = c.one_minus;
    f.U(f.copy, 0)->act_eq = 0.8f;
    f.U(f.mult, 0)->act_eq = 0.5f;
    f.ms->Compute_MultCopyAct(f.gate, f.net);
    LeabraUnit* u = f.U(f.gate, 0);
    EXPECT_FLOAT_EQ(u->act, c.want) << "gain " << c.gain << " one_minus " << c.one_minus;
    EXPECT_EQ(u->act_eq, u->act);
    EXPECT_EQ(u->act_lrn, u->act);
  }
  // the unit's own settling is overwritten every cycle
  f.ms->mult_gain = 1.0f;
  // The last row left gain 4 and one_minus on; with both reset the cycle must give 0.6 * 0.5 =
  // 0.3.
  f.ms->one_minus = false;
  f.net->Trial_Init();
  f.net->Settle_Init();
  f.U(f.copy, 0)->act_eq = 0.6f;
  f.U(f.mult, 0)->act_eq = 0.5f;
  f.ms->Compute_CycleStats(f.gate, f.net);
  EXPECT_FLOAT_EQ(f.U(f.gate, 0)->act, 0.3f);
}

TEST(LeabraMultCopyLayer, ConfigCheckNamesTheMissingProjectionOrConnection) {
  MultCopyNet f;
  EXPECT_TRUE(f.ms->CheckConfig_Layer(f.gate, true));
  f.gate->projections.RemoveIdx(1);
  f.BuildAll();
  taMsgCapture cap;
  EXPECT_FALSE(f.ms->CheckConfig_Layer(f.gate, false));
  EXPECT_TRUE(cap.Contains("leabra mult copy layer must have exactly 2 recv prjns")) << cap.Last();
  EXPECT_TRUE(cap.Contains("Gate")) << cap.Last();
  f.ms->Compute_MultCopyAct(f.gate, f.net);   // a unit it cannot gate is left alone
}

TEST(LeabraTICtxtLayer, CopiesTheChosenValueOfItsSourceAndSilencesAllOnALesionedSource) {
  SrnNet f;
  LeabraLayer* ti = f.AddLayer("TiCopy", 5);
  UseTiCopy(f, ti);
  f.BuildAll();
  // The three fields differ within each unit, for example 0.1, 0.3 and 0.8 in unit 1, so copying
  // the wrong one is noticed.
  for (int i = 0; i < 5; ++i) {
    LeabraUnit* s = f.U(f.hid, i);
    s->deep5b = 0.1f * i;
    s->p_act_p = 0.2f + 0.1f * i;
    s->act_ctxt = 0.9f - 0.1f * i;
  }
  auto* ts = static_cast<LeabraTICtxtLayerSpec*>(ti->GetLeabraLayerSpec());
  for (auto val : {LeabraTICtxtLayerSpec::DEEP_5B, LeabraTICtxtLayerSpec::P_ACT_P, LeabraTICtxtLayerSpec::ACT_CTXT}) {
    ts->act_val = val;
    ts->Compute_ActFmSource(ti, f.net);
    for (int i = 0; i < 5; ++i) {
      const LeabraUnit* s = f.U(f.hid, i);
      const float want = val == LeabraTICtxtLayerSpec::DEEP_5B ? s->deep5b
                         : val == LeabraTICtxtLayerSpec::P_ACT_P ? s->p_act_p : s->act_ctxt;
      EXPECT_EQ(f.U(ti, i)->act, want) << "value " << val << " unit " << i;
      EXPECT_EQ(f.U(ti, i)->act_eq, want);
    }
  }
  // The copies still hold the nonzero act_ctxt values of the last round, so the zeros below must
  // have been written by this call.
  f.hid->SetLayerFlag(Layer::LESIONED);
  ts->Compute_ActFmSource(ti, f.net);
  for (int i = 0; i < 5; ++i) {   // every unit is silenced, not only the first
    EXPECT_EQ(f.U(ti, i)->act, 0.0f) << i;
    EXPECT_EQ(f.U(ti, i)->act_eq, 0.0f) << i;
  }
  EXPECT_TRUE(ts->CheckConfig_Layer(ti, true));
}

TEST(LeabraTICtxtLayer, ConfigCheckWantsOneSenderAndLayerActUnits) {
  SrnNet f;
  LeabraLayer* ti = f.AddLayer("TiCopy", 2);
  auto* ts = f.NewSpec<LeabraTICtxtLayerSpec>();
  ti->SetLayerSpec(ts);
  f.BuildAll();
  taMsgCapture cap;
  // Both messages are expected from this one call, so the check has to go on after its first
  // complaint.
  EXPECT_FALSE(ts->CheckConfig_Layer(ti, false));
  EXPECT_TRUE(cap.Contains("Should use LayerActUnitSpec unit specs to optimize computational costs")) << cap.Last();
  EXPECT_TRUE(cap.Contains("Requires one recv projection!")) << cap.Last();
  ts->Compute_ActFmSource(ti, f.net);   // nothing to copy from: nothing happens
}

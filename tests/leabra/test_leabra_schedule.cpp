// The trial, settle and cycle schedule: the order of the steps for every phase order (recorded
// by a layer spec and a unit spec that log their calls), the counters it moves, and a
// three-layer network that settles to about k active units per layer with the same bits for
// any thread count.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LeabraLayerSpec.h"
#include "leabra_fixture.h"

namespace {

std::vector<std::string>* g_log = nullptr;
void Log(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

struct RecLayerSpec : LeabraLayerSpec {
  void SetCurLrate(LeabraLayer* l, LeabraNetwork* n, int e) override { Log("SetCurLrate"); LeabraLayerSpec::SetCurLrate(l, n, e); }
  void Trial_NoiseInit(LeabraLayer* l, LeabraNetwork* n) override { Log("Trial_NoiseInit"); LeabraLayerSpec::Trial_NoiseInit(l, n); }
  void Trial_Init_Layer(LeabraLayer* l, LeabraNetwork* n) override { Log("Trial_Init_Layer"); LeabraLayerSpec::Trial_Init_Layer(l, n); }
  void Compute_Active_K(LeabraLayer* l, LeabraNetwork* n) override {
    if (n->cycle == -2) Log("Compute_Active_K");   // the settle's own call (initialisation calls it too)
    LeabraLayerSpec::Compute_Active_K(l, n);
  }
  void TargExtToComp(LeabraLayer* l, LeabraNetwork* n) override { Log("TargExtToComp"); LeabraLayerSpec::TargExtToComp(l, n); }
  void Settle_Init_Layer(LeabraLayer* l, LeabraNetwork* n) override { Log("Settle_Init_Layer"); LeabraLayerSpec::Settle_Init_Layer(l, n); }
  void Compute_HardClamp(LeabraLayer* l, LeabraNetwork* n) override { Log("Compute_HardClamp"); LeabraLayerSpec::Compute_HardClamp(l, n); }
  void Compute_ExtraNetin(LeabraLayer* l, LeabraNetwork* n) override { Log("Compute_ExtraNetin"); }
  void Compute_NetinStats(LeabraLayer* l, LeabraNetwork* n) override { Log("Compute_NetinStats"); LeabraLayerSpec::Compute_NetinStats(l, n); }
  void Compute_Inhib(LeabraLayer* l, LeabraNetwork* n) override { Log("Compute_Inhib"); LeabraLayerSpec::Compute_Inhib(l, n); }
  void Compute_ApplyInhib(LeabraLayer* l, LeabraNetwork* n) override { Log("Compute_ApplyInhib"); LeabraLayerSpec::Compute_ApplyInhib(l, n); }
  void Compute_CycleStats(LeabraLayer* l, LeabraNetwork* n) override { Log("Compute_CycleStats"); LeabraLayerSpec::Compute_CycleStats(l, n); }
  void Compute_SRAvg_State(LeabraLayer* l, LeabraNetwork* n) override { Log("Compute_SRAvg_State"); LeabraLayerSpec::Compute_SRAvg_State(l, n); }
  void PostSettle_Pre(LeabraLayer* l, LeabraNetwork* n) override { Log("PostSettle_Pre"); }
  void PostSettle(LeabraLayer* l, LeabraNetwork* n) override {
    Log(std::string("PostSettle ") + (n->phase == LeabraNetwork::PLUS_PHASE ? "+" : "-") + (n->nothing_phase ? "0" : "") +
        std::to_string(n->phase_no));
    LeabraLayerSpec::PostSettle(l, n);
  }
  void Compute_dWt_Layer_pre(LeabraLayer* l, LeabraNetwork* n) override { Log("Compute_dWt_Layer_pre"); }
  void AdaptKWTAPt(LeabraLayer* l, LeabraNetwork* n) override { Log("AdaptKWTAPt"); }
  void EncodeState(LeabraLayer* l, LeabraNetwork* n) override { Log("EncodeState"); }
  void Compute_SelfReg_Trial(LeabraLayer* l, LeabraNetwork* n) override { Log("Compute_SelfReg_Trial"); }
};

// unit steps are logged for the first unit only
struct RecUnitSpec : LeabraUnitSpec {
  static bool First(const Unit* u) { return u->flat_idx == 1; }
  void Trial_Init_Unit(LeabraUnit* u, LeabraNetwork* n, int t) override {
    if (First(u)) Log("u:Trial_Init_Unit");
    LeabraUnitSpec::Trial_Init_Unit(u, n, t);
  }
  void Settle_Init_Unit(LeabraUnit* u, LeabraNetwork* n, int t) override {
    if (First(u)) Log("u:Settle_Init_Unit");
    LeabraUnitSpec::Settle_Init_Unit(u, n, t);
  }
  void Compute_NetinScale_Senders(LeabraUnit* u, LeabraNetwork* n) override {
    if (First(u)) Log("u:Compute_NetinScale_Senders");
    LeabraUnitSpec::Compute_NetinScale_Senders(u, n);
  }
  void Compute_Act(Unit* u, Network* n, int t) override {
    if (First(u)) Log("u:Compute_Act");
    LeabraUnitSpec::Compute_Act(u, n, t);
  }
  void Compute_dWt_FirstMinus(LeabraUnit* u, LeabraNetwork* n, int t) override {
    if (First(u)) Log("u:Compute_dWt_FirstMinus");
  }
  void Compute_dWt_FirstPlus(LeabraUnit* u, LeabraNetwork* n, int t) override {
    if (First(u)) Log("u:Compute_dWt_FirstPlus");
  }
  void Compute_dWt_Nothing(LeabraUnit* u, LeabraNetwork* n, int t) override {
    if (First(u)) Log("u:Compute_dWt_Nothing");
  }
  void TI_Compute_CtxtAct(LeabraUnit* u, LeabraNetwork* n) override {
    if (First(u)) Log("u:TI_Compute_CtxtAct");
    LeabraUnitSpec::TI_Compute_CtxtAct(u, n);
  }
};

// one trial as a control program runs it, with cycles cycles per phase
void RunTrial(LeabraNetwork* net, int cycles) {
  net->Trial_Init();
  while (net->phase_no < net->phase_max) {
    net->Settle_Init();
    for (net->cycle = 0; net->cycle < cycles; ++net->cycle) net->Cycle_Run();
    net->Settle_Final();
    net->phase_no++;
    net->Trial_UpdatePhase();
  }
  net->Trial_Final();
}

}  // namespace

TEST(LeabraSchedule, StepsRunInOrderForEveryPhaseOrder) {
  using N = LeabraNetwork;
  struct Phase {
    const char* label;            // PostSettle's view: sign, "0" for a nothing phase, number
    std::vector<std::string> dwt;   // the weight-change steps after it
  };
  const std::vector<std::string> minus = {"u:Compute_dWt_FirstMinus"};
  const std::vector<std::string> plus = {"Compute_dWt_Layer_pre", "u:Compute_dWt_FirstPlus", "AdaptKWTAPt"};
  const std::vector<std::string> plus_only = {"Compute_dWt_Layer_pre", "u:Compute_dWt_FirstPlus"};
  const std::vector<std::string> nothing = {"Compute_dWt_Layer_pre", "u:Compute_dWt_Nothing", "AdaptKWTAPt"};
  struct Case {
    N::PhaseOrder order;
    std::vector<Phase> phases;
  };
  const std::vector<Case> cases = {
      {N::MINUS_PLUS, {{"-0", minus}, {"+1", plus}}},
      {N::PLUS_MINUS, {{"+0", {}}, {"-1", plus}}},
      {N::PLUS_ONLY, {{"+0", plus}}},
      {N::PLUS_NOTHING, {{"-0", {}}, {"-01", plus}}},
      {N::MINUS_PLUS_NOTHING, {{"-0", minus}, {"+1", plus_only}, {"-02", nothing}}},
      {N::MINUS_PLUS_MINUS, {{"-0", minus}, {"+1", plus_only}, {"-02", nothing}}},
  };
  for (const Case& c : cases) {
    LeabraFixture f;
    LeabraLayer* lay = f.AddLayer("l", 2);
    f.BuildAll();
    RecLayerSpec* ls = new RecLayerSpec;
    f.net->specs.Add(ls);
    lay->SetLayerSpec(ls);
    RecUnitSpec* us = new RecUnitSpec;
    f.net->specs.Add(us);
    lay->SetUnitSpec(us);
    f.net->learn_rule = N::LEABRA_CHL;   // learns after the plus phase in every order
    f.net->phase_order = c.order;
    f.net->train_mode = N::TRAIN;
    std::vector<std::string> log;
    g_log = &log;
    RunTrial(f.net, 2);
    g_log = nullptr;

    std::vector<std::string> want = {"SetCurLrate", "u:Trial_Init_Unit", "Trial_NoiseInit", "Trial_Init_Layer"};
    for (const Phase& p : c.phases) {
      want.push_back("Compute_Active_K");
      const bool noth = std::string(p.label).find('0') == 1 && std::string(p.label).size() == 3;
      if (noth && c.order != N::MINUS_PLUS_MINUS) want.push_back("TargExtToComp");
      for (const char* s : {"u:Settle_Init_Unit", "Settle_Init_Layer", "u:Compute_NetinScale_Senders", "Compute_HardClamp"})
        want.push_back(s);
      for (int cyc = 0; cyc < 2; ++cyc)
        for (const char* s : {"Compute_ExtraNetin", "Compute_NetinStats", "Compute_Inhib", "Compute_ApplyInhib",
                              "u:Compute_Act", "Compute_CycleStats", "Compute_SRAvg_State"})
          want.push_back(s);
      want.push_back("PostSettle_Pre");
      want.push_back(std::string("PostSettle ") + p.label);
      want.insert(want.end(), p.dwt.begin(), p.dwt.end());
    }
    want.push_back("EncodeState");
    want.push_back("Compute_SelfReg_Trial");
    EXPECT_EQ(log, want) << "phase order " << c.order;
    EXPECT_EQ(f.net->phase_no, (int)c.phases.size());
    EXPECT_EQ(f.net->ct_cycle, 2 * (int)c.phases.size());   // across the phases of the trial
  }
}

TEST(LeabraSchedule, CountersAndTestingWithoutPlusPhase) {
  LeabraFixture f;
  f.AddLayer("l", 2);
  f.BuildAll();
  LeabraNetwork* net = f.net;
  net->UpdateAfterEdit();            // the continuous-time rules use the trial timing
  net->train_mode = Network::TEST;   // no_plus_test is on by default: one minus phase
  net->time = 0.0f;
  RunTrial(net, 3);
  EXPECT_EQ(net->phase_max, 1);
  EXPECT_EQ(net->phase, LeabraNetwork::MINUS_PHASE);
  EXPECT_EQ(net->ct_cycle, 3);
  EXPECT_FLOAT_EQ(net->time, 3.0f);
  EXPECT_EQ(net->cycle_max, net->ct_time.minus);   // from the trial timing
  // Trial_UpdatePhase at the last phase changes nothing
  net->Trial_UpdatePhase();
  EXPECT_EQ(net->phase, LeabraNetwork::MINUS_PHASE);
  // a first cycle other than 0 continues the trial's cycle count
  net->Trial_Init();
  net->Settle_Init();
  net->cycle = 5;
  net->Cycle_Run();
  EXPECT_EQ(net->ct_cycle, 4);
  EXPECT_EQ(net->cycle, 5);   // the caller counts cycles
  // Settle_Init puts the caller's cycle back
  net->Settle_Init();
  EXPECT_EQ(net->cycle, 5);

  // with no layers every walk does nothing and the counters still move
  LeabraFixture e;
  e.BuildAll();
  e.net->time = 0.0f;
  RunTrial(e.net, 4);
  EXPECT_EQ(e.net->ct_cycle, 8);
  EXPECT_FLOAT_EQ(e.net->time, 8.0f);
}

// context mode needs the standard order: the first update after another order reports it,
// switches to MINUS_PLUS and sends nothing; the next one at the end of the plus phase sends
TEST(LeabraSchedule, ContextUpdateSwitchesToMinusPlusBeforeSending) {
  LeabraFixture f;
  LeabraLayer* lay = f.AddLayer("l", 2);
  f.BuildAll();
  RecUnitSpec* us = new RecUnitSpec;
  f.net->specs.Add(us);
  lay->SetUnitSpec(us);
  LeabraNetwork* net = f.net;
  net->ti_mode = true;
  net->phase_order = LeabraNetwork::PLUS_MINUS;
  net->phase_no = 1;
  std::vector<std::string> log;
  g_log = &log;
  net->PostSettle();
  EXPECT_EQ(net->phase_order, LeabraNetwork::MINUS_PLUS);
  EXPECT_FALSE(net->no_plus_test);
  EXPECT_TRUE(log.empty());
  net->PostSettle();
  g_log = nullptr;
  EXPECT_EQ(log, std::vector<std::string>{"u:TI_Compute_CtxtAct"});
}

namespace {

// input 25 -> hidden 100 <-> output 25 (full projections), kWTA at
// k 5 / 10 / 5, one clamped input pattern settled for 50 cycles; every unit's act afterwards
// and the units clearly active (above 0.2)
struct Settled {
  std::vector<float> acts;
  int active_hid = 0, active_out = 0;
};

Settled SettleThreeLayers(int n_threads) {
  LeabraFixture f(n_threads);
  LeabraLayer* in = f.AddLayer("in", 5, 5);
  LeabraLayer* hid = f.AddLayer("hid", 10, 10);
  LeabraLayer* out = f.AddLayer("out", 5, 5);
  f.AddLPrjn(hid, in);
  f.AddLPrjn(out, hid);
  f.AddLPrjn(hid, out);
  f.BuildAll(7);
  LeabraLayerSpec* ls = in->GetLeabraLayerSpec();
  ls->inhib.type = LeabraInhibSpec::KWTA_INHIB;
  ls->inhib.kwta_pt = 0.25f;
  ls->kwta.k_from = KWTASpec::USE_PCT;
  ls->kwta.pct = 0.2f;
  ls->kwta.pat_q = 0.5f;
  LeabraLayerSpec* hs = f.NewSpec<LeabraLayerSpec>();
  hs->inhib = ls->inhib;
  hs->kwta = ls->kwta;
  hs->kwta.pct = 0.1f;
  hid->SetLayerSpec(hs);
  f.net->Init_Weights();
  std::vector<float> pat(25, 0.0f);
  for (int i : {0, 6, 12, 18, 24}) pat[i] = 1.0f;
  f.net->train_mode = Network::TEST;
  f.net->Trial_Init();
  LeabraFixture::SetInput(in, pat);
  f.net->Settle_Init();
  for (f.net->cycle = 0; f.net->cycle < 50; ++f.net->cycle) f.net->Cycle_Run();
  f.net->Settle_Final();
  Settled s;
  for (int i = 1; i < f.net->units_flat.size; ++i) s.acts.push_back(f.net->units_flat.FastEl(i)->act);
  for (int i = 0; i < 100; ++i) s.active_hid += LeabraFixture::U(hid, i)->act > 0.2f;

  for (int i = 0; i < 25; ++i) s.active_out += LeabraFixture::U(out, i)->act > 0.2f;
  EXPECT_TRUE(in->hard_clamped);
  EXPECT_FLOAT_EQ(LeabraFixture::U(in, 6)->act, 0.95f);   // clamped to the clamp range
  return s;
}

}  // namespace

TEST(LeabraSchedule, ThreeLayersSettleToAboutKActiveWithTheSameBitsForAnyThreadCount) {
  const Settled one = SettleThreeLayers(1);
  EXPECT_GE(one.active_hid, 8);   // k 10
  EXPECT_LE(one.active_hid, 12);
  EXPECT_GE(one.active_out, 3);   // k 5
  EXPECT_LE(one.active_out, 7);
  for (int n : {2, 4}) {
    const Settled t = SettleThreeLayers(n);
    ASSERT_EQ(t.acts.size(), one.acts.size());
    EXPECT_EQ(std::memcmp(t.acts.data(), one.acts.data(), one.acts.size() * sizeof(float)), 0) << n << " threads";
  }
}

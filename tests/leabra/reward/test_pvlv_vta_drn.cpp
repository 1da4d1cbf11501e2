// The VTA dopamine layer and the DRN serotonin layer on fixed input averages: their values,
// what they publish on the network, what reaches their receivers, and their checks.

#include <gtest/gtest.h>

#include "DRNLayerSpec.h"
#include "LVeLayerSpec.h"
#include "LHbRMTgUnitSpec.h"
#include "LearnDriverLayerSpec.h"
#include "MarkerConSpec.h"
#include "NVLayerSpec.h"
#include "PVLVDaLayerSpec.h"
#include "PVLVTonicDaLayerSpec.h"
#include "PViLayerSpec.h"
#include "PVrLayerSpec.h"
#include "PPTgUnitSpec.h"
#include "VSPatchLayerSpec.h"
#include "VTALayerSpec.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "leabra_fixture.h"
#include "reward_fixture.h"
#include "taMsgSink.h"

namespace {

struct VTANet : LeabraFixture {
  LeabraLayer *pptg, *lhb, *pospv, *vsp, *vta, *recv;
  VTALayerSpec* ls = nullptr;
  MarkerConSpec* mk = nullptr;
  explicit VTANet(bool with_lhb = true) {
    pptg = AddLayer("PPTg", 2);
    lhb = AddLayer("LHbRMTg", 2);
    pospv = AddLayer("PosPV", 2);
    vsp = AddLayer("VSPatchInd", 2);
    vta = AddLayer("VTA", 1);
    recv = AddLayer("Striatum", 3);
    pptg->SetUnitSpec(NewSpec<PPTgUnitSpec>());
    lhb->SetUnitSpec(NewSpec<LHbRMTgUnitSpec>());
    pospv->SetLayerSpec(NewSpec<LearnDriverLayerSpec>());
    ls = NewSpec<VTALayerSpec>();
    vta->SetLayerSpec(ls);
    mk = NewSpec<MarkerConSpec>();
    for (LeabraLayer* s : {pptg, lhb, pospv, vsp}) {
      if (s == lhb && !with_lhb) continue;
      AddLPrjn(vta, s)->SetConSpec(mk);
    }
    AddLPrjn(recv, vta)->SetConSpec(mk);
    BuildAll(4);
  }
  void Inputs(float p, float l, float pv, float v) {
    pptg->acts.avg = p;
    lhb->acts.avg = l;
    pospv->acts.avg = pv;
    vsp->acts.avg = v;
  }
};

}  // namespace

TEST(PVLVVTALayerSpec, DopamineFromBurstsDipsAndUnpredictedPrimaryValue) {
  const struct {
    float pptg, lhb, pospv, vsp;
    float da;
    bool detected, avail;
  } cases[] = {
      {0.5f, 0.0f, 0.0f, 0.0f, 0.5f, false, false},     // a burst alone
      {0.5f, 0.0f, 0.8f, 0.3f, 0.75f, true, true},      // pv .5 blocks half the burst and adds .5
      {0.0f, 0.0f, 0.05f, 0.5f, 0.0f, true, false},     // predicted beyond the PV: no negative PV term
      {0.5f, 1.0f, 0.0f, 0.0f, -1.0f, false, false},    // a full dip blocks the burst
      {0.0f, 0.0f, 0.1f, 0.0f, 0.1f, true, true},       // at the threshold counts
  };
  for (const auto& c : cases) {
    VTANet f;
    f.ls->da.tonic_da = 0.2f;
    f.Inputs(c.pptg, c.lhb, c.pospv, c.vsp);
    f.ls->Compute_CycleStats(f.vta, f.net);
    EXPECT_NEAR(f.net->pvlv_dav, c.da, 1e-6f) << c.pptg << " " << c.lhb << " " << c.pospv << " " << c.vsp;
    EXPECT_NEAR(f.vta->dav, c.da, 1e-6f);
    LeabraUnit* u = f.U(f.vta, 0);
    EXPECT_NEAR(u->dav, c.da, 1e-6f);
    EXPECT_NEAR(u->act, c.da + 0.2f, 1e-6f);
    EXPECT_EQ(u->act_eq, u->act);
    EXPECT_EQ(u->da, 0.0f);
    EXPECT_EQ(f.net->pv_detected, c.detected);
    EXPECT_EQ(f.net->ext_rew_avail, c.avail);
    EXPECT_FLOAT_EQ(f.net->ext_rew, c.avail ? c.pospv : -1.1f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(f.U(f.recv, i)->dav, c.da + 0.2f, 1e-6f);   // tonic included
  }
}

TEST(PVLVVTALayerSpec, TrialsWithoutPrimaryValueAreNotRewardTrials) {
  VTANet f;
  f.Inputs(0.3f, 0.0f, 0.0f, 0.0f);
  f.ls->Compute_CycleStats(f.vta, f.net);
  EXPECT_FALSE(f.net->ext_rew_avail);
  f.net->Compute_ExtRew();   // the epoch average counts only reward trials
  EXPECT_EQ(f.net->avg_ext_rew_n, 0);
  f.Inputs(0.0f, 0.0f, 0.9f, 0.0f);
  f.ls->Compute_CycleStats(f.vta, f.net);
  f.net->Compute_ExtRew();
  EXPECT_EQ(f.net->avg_ext_rew_n, 1);
  EXPECT_FLOAT_EQ(f.net->avg_ext_rew_sum, 0.9f);
}

TEST(PVLVVTALayerSpec, LesionedReceiversAndSendersAndInputDataAreLeftOut) {
  VTANet f;
  f.Inputs(0.5f, 0.0f, 0.0f, 0.0f);
  f.recv->Lesion();
  f.ls->Compute_CycleStats(f.vta, f.net);
  EXPECT_EQ(f.U(f.recv, 0)->dav, 0.0f);
  f.recv->UnLesion();
  f.U(f.vta, 0)->Lesion();
  f.ls->Compute_CycleStats(f.vta, f.net);
  EXPECT_EQ(f.U(f.recv, 0)->dav, 0.0f);
  // input data for the layer never hard-clamps it
  f.vta->SetExtFlag(Unit::EXT);
  f.ls->clamp.hard = true;
  f.ls->Compute_HardClamp(f.vta, f.net);
  EXPECT_FALSE(f.vta->hard_clamped);
  EXPECT_FALSE(f.vta->HasExtFlag(Unit::EXT));
  EXPECT_FALSE(f.ls->Compute_dWt_FirstPlus_Test(f.vta, f.net));
  EXPECT_FALSE(f.ls->Compute_dWt_Nothing_Test(f.vta, f.net));
  EXPECT_FALSE(f.ls->Compute_SRAvg_Test(f.vta, f.net));
}

TEST(PVLVVTALayerSpec, MissingInputIsReportedOnceAndCountsAsSilent) {
  VTANet f(false);
  f.Inputs(0.5f, 1.0f, 0.0f, 0.0f);   // the dip layer is not connected: its 1.0 must not count
  taMsgCapture cap;
  f.ls->Compute_CycleStats(f.vta, f.net);
  f.ls->Compute_CycleStats(f.vta, f.net);
  EXPECT_NEAR(f.net->pvlv_dav, 0.5f, 1e-6f);
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Contains("VTA"));
  // a second layer of the same spec without inputs: each layer is reported once
  LeabraLayer* vta2 = f.AddLayer("VTA2", 1);
  vta2->SetLayerSpec(f.ls);
  f.BuildAll(4);
  cap.Clear();
  for (int i = 0; i < 3; ++i) {
    f.ls->Compute_CycleStats(f.vta, f.net);
    f.ls->Compute_CycleStats(vta2, f.net);
  }
  EXPECT_EQ(cap.errors(), 1);   // VTA was reported already
  EXPECT_TRUE(cap.Contains("VTA2"));
  cap.Clear();
  EXPECT_FALSE(f.ls->CheckConfig_Layer(f.vta, false));
  EXPECT_TRUE(cap.Contains("did not find LHbRMTg layer to get Da dips from (looks for LHbRMTgUnitSpec)"));
  EXPECT_FALSE(cap.Contains("did not find PPTg"));
}

TEST(PVLVVTALayerSpec, CheckRepairsTheUnitRangesAndSaysSo) {
  VTANet f;
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(f.vta->GetUnitSpec());
  us->act_range.Set(0.0f, 1.0f);   // the build's own check repaired them already
  us->clamp_range.Set(0.0f, 0.95f);
  taMsgCapture cap;
  EXPECT_FALSE(f.ls->CheckConfig_Layer(f.vta, false));   // a repair fails the check once
  EXPECT_TRUE(cap.Contains("requires UnitSpec act_range.max = 2, min = -2, I just set it for you in spec:"));
  EXPECT_TRUE(cap.Contains("requires UnitSpec clamp_range.max = 2, min = -2, I just set it for you in spec:"));
  EXPECT_EQ(us->act_range.min, -2.0f);
  EXPECT_EQ(us->clamp_range.max, 2.0f);
  EXPECT_EQ(us->maxda.val, MaxDaSpec::NO_MAX_DA);
  cap.Clear();
  EXPECT_TRUE(f.ls->CheckConfig_Layer(f.vta, false));
  EXPECT_EQ(cap.errors(), 0);
}

namespace {

struct DRNNet : LeabraFixture {
  LeabraLayer* drn = nullptr;
  LeabraLayer* recv = nullptr;
  DRNLayerSpec* ls = nullptr;
  std::vector<LeabraLayer*> srcs;
  explicit DRNNet(std::vector<const char*> names) {
    drn = AddLayer("DRN", 1);
    recv = AddLayer("Cortex", 2);
    ls = NewSpec<DRNLayerSpec>();
    drn->SetLayerSpec(ls);
    MarkerConSpec* mk = NewSpec<MarkerConSpec>();
    for (const char* nm : names) {
      LeabraLayer* s = AddLayer(nm, 1);
      AddLPrjn(drn, s)->SetConSpec(mk);
      srcs.push_back(s);
    }
    AddLPrjn(recv, drn)->SetConSpec(mk);
    BuildAll(6);
  }
  void Avgs(std::vector<float> v) {
    for (int i = 0; i < (int)v.size(); ++i) srcs[i]->acts.avg = v[i];
  }
  void Cycle() { ls->Compute_CycleStats(drn, net); }
};

}  // namespace

TEST(PVLVDRNLayerSpec, SerotoninIntegratesBadOutcomesAndStatesAboveItsFloor) {
  {
    DRNNet f({"NegPV"});
    EXPECT_FLOAT_EQ(f.drn->sev, 0.1f);   // Init_Weights starts at the baseline
    f.Avgs({1.0f});
    f.Cycle();
    EXPECT_NEAR(f.drn->sev, 0.1f + 0.05f * 0.9f - 0.005f * 0.1f, 1e-6f);
    EXPECT_EQ(f.net->pvlv_sev, f.drn->sev);
    EXPECT_EQ(f.U(f.drn, 0)->sev, f.drn->sev);
    EXPECT_EQ(f.U(f.drn, 0)->act, f.drn->sev);
    EXPECT_EQ(f.U(f.recv, 1)->sev, f.drn->sev);   // se_gain 1
    f.ls->se.se_gain = 2.0f;   // the gain scales what is sent, not the level
    f.Cycle();
    EXPECT_NEAR(f.U(f.recv, 1)->sev, 2.0f * f.drn->sev, 1e-6f);
    EXPECT_EQ(f.net->pvlv_sev, f.drn->sev);
  }
  {
    // two negative PV layers count as their mean; names decide the class
    DRNNet f({"BadA", "BadB", "PosState", "PosPV"});
    f.Avgs({0.2f, 0.6f, 0.9f, 0.9f});
    f.Cycle();
    EXPECT_NEAR(f.drn->sev, 0.1f + 0.05f * (0.4f - 0.1f) - 0.005f * 0.1f, 1e-6f);
  }
  {
    // state input integrates at its own rate
    DRNNet f({"NegState"});
    f.drn->sev = 0.3f;
    f.Avgs({1.0f});
    f.Cycle();
    EXPECT_NEAR(f.drn->sev, 0.3f - 0.05f * 0.3f + 0.005f * 0.7f, 1e-6f);
  }
  {
    // no input: decays toward 0 but never below the floor; with sub_pos a larger good outcome
    // pulls the level to its floor
    DRNNet f({"NegPV", "PosPV"});
    f.drn->sev = 0.5f;
    for (int i = 0; i < 500; ++i) f.Cycle();
    EXPECT_FLOAT_EQ(f.drn->sev, 0.1f);
    f.ls->se.sub_pos = true;
    f.drn->sev = 0.3f;
    f.Avgs({0.2f, 0.8f});
    f.Cycle();
    EXPECT_NEAR(f.drn->sev, 0.3f + 0.05f * (-0.6f - 0.3f) - 0.005f * 0.3f, 1e-6f);
    EXPECT_FALSE(f.ls->Compute_dWt_FirstPlus_Test(f.drn, f.net));
  }
}

// Scripts can pass null for any object argument: every layer step the PVLV and extended
// dopamine specs offer to scripts refuses it with an error instead of dereferencing it. Each
// spec's help is a button of it.
TEST(PVLVScriptCalls, NullObjectsAreRefusedAndEachSpecHasItsHelp) {
  LeabraFixture f;
  for (TypeDef* td : {PViLayerSpec::StatTypeDef(), PVrLayerSpec::StatTypeDef(), LVeLayerSpec::StatTypeDef(),
                      NVLayerSpec::StatTypeDef(), PVLVDaLayerSpec::StatTypeDef(),
                      PVLVTonicDaLayerSpec::StatTypeDef(), VTALayerSpec::StatTypeDef(),
                      DRNLayerSpec::StatTypeDef(), VSPatchLayerSpec::StatTypeDef()}) {
    auto* spec = static_cast<BaseSpec*>(f.net->specs.New(1, td));
    EXPECT_GT(ExpectNullScriptCallsRefused(spec), 0) << td->name;
    // and each one's configuration help is a button of it
    MethodDef* help = td->FindMethodName("HelpConfig");
    ASSERT_NE(help, nullptr) << td->name;
    EXPECT_TRUE(help->HasOption("BUTTON")) << td->name;
    taMsgCapture cap;
    help->Call(spec, std::vector<Variant>{});
    ASSERT_FALSE(cap.questions.empty()) << td->name;
    EXPECT_TRUE(cap.questions[0].contains(td->name) && cap.questions[0].contains("Computation")) << cap.questions[0];
  }
}

// a program finds the VTA layer's four input layers, as the C++ call does
TEST(PVLVVTALayerSpec, ScriptFindsTheRecvLayers) {
  VTANet f;
  ZscStandaloneHost host;
  host.AddVar("ls", VTALayerSpec::StatTypeDef(), Variant((taBase*)f.ls));
  host.AddVar("vta", LeabraLayer::StatTypeDef(), Variant((taBase*)f.vta));
  ZscScript s;
  taMsgCapture cap;
  ASSERT_TRUE(s.Compile("LeabraLayer* p = NULL; LeabraLayer* l = NULL; LeabraLayer* pv = NULL; LeabraLayer* v = NULL; "
                        "bool ok = ls.GetRecvLayers(vta, p, l, pv, v); "
                        "return String(ok) + \" \" + p.name + \" \" + l.name + \" \" + pv.name + \" \" + v.name;",
                        &host))
      << cap.Last();
  ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last();
  EXPECT_EQ(s.return_value().toString(), taString("true PPTg LHbRMTg PosPV VSPatchInd"));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
}

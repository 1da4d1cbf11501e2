// The PVLV value layers and the PVLV dopamine layer on values set by hand, in a network the
// wizard made: the primary-value, detection, learned-value and novelty computations, their
// priors and learning conditions, and how the dopamine layer combines them.

#include <gtest/gtest.h>

#include "LVeLayerSpec.h"
#include "LViLayerSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "LeabraWizard.h"
#include "MarkerConSpec.h"
#include "NVLayerSpec.h"
#include "OneToOnePrjnSpec.h"
#include "PVLVDaLayerSpec.h"
#include "PVLVTonicDaLayerSpec.h"
#include "PViLayerSpec.h"
#include "PVrConSpec.h"
#include "PVrLayerSpec.h"
#include "Projection.h"
#include "family_project_fixture.h"
#include "taMsgSink.h"

namespace {

struct PVLVNet : FamilyProjectFixture<LeabraProject, LeabraWizard, LeabraNetwork, LeabraLayer> {
  LeabraLayer *stim, *pvi, *pvr, *lve, *nv, *vta;
  PViLayerSpec* pvi_sp;
  PVrLayerSpec* pvr_sp;
  LVeLayerSpec* lve_sp;
  NVLayerSpec* nv_sp;
  PVLVDaLayerSpec* da_sp;
  void SetUp() override {
    FamilyProjectFixture::SetUp();
    NewNet("net");
    stim = static_cast<LeabraLayer*>(AddLayer("Stim", 2, Layer::INPUT));
    taMsgCapture quiet;
    ASSERT_TRUE(wiz->PVLV(net));
    pvi = L("PVi");
    pvr = L("PVr");
    lve = L("LVe");
    nv = L("NV");
    vta = L("VTA");
    pvi_sp = static_cast<PViLayerSpec*>(pvi->GetLeabraLayerSpec());
    pvr_sp = static_cast<PVrLayerSpec*>(pvr->GetLeabraLayerSpec());
    lve_sp = static_cast<LVeLayerSpec*>(lve->GetLeabraLayerSpec());
    nv_sp = static_cast<NVLayerSpec*>(nv->GetLeabraLayerSpec());
    da_sp = static_cast<PVLVDaLayerSpec*>(vta->GetLeabraLayerSpec());
    net->Init_Weights();
    net->phase_max = 2;
  }
  LeabraLayer* L(const char* nm) { return static_cast<LeabraLayer*>(net->FindLayer(nm)); }
  static LeabraUnit* U0(LeabraLayer* l) { return static_cast<LeabraUnit*>(l->units.Leaf(0)); }
  void Reward(bool avail, float rew = 1.0f, bool detected = false) {
    net->ext_rew_avail = avail;
    net->ext_rew = avail ? rew : -1.1f;
    net->norew_val = 0.5f;
    net->pv_detected = detected;
  }
};

}  // namespace

TEST_F(PVLVNet, PrimaryValueDopamineIsRewardLessItsFlooredExpectation) {
  const struct {
    int phase;
    bool avail;
    float rew, pvi, pvd;
  } cases[] = {
      {0, true, 1.0f, 0.6f, 0.0f},    // first phase: nothing
      {1, true, 1.0f, 0.6f, 0.4f},    // reward 1 less PVi .6
      {1, true, 1.0f, 0.2f, 0.6f},    // PVi below min_pvi counts as .4
      {1, false, 1.0f, 0.6f, -0.1f},  // no reward: norew_val .5 in its place
  };
  for (const auto& c : cases) {
    Reward(c.avail, c.rew);
    net->phase_no = c.phase;
    U0(pvi)->act_m = c.pvi;
    EXPECT_NEAR(pvi_sp->Compute_PVDa(pvi, net), c.pvd, 1e-6f) << c.phase << " " << c.avail << " " << c.pvi;
    FOREACH_LEAF(Unit, u, pvi->units) EXPECT_NEAR(static_cast<LeabraUnit*>(u)->dav, c.pvd, 1e-6f);
  }
  // the older formulation subtracts the prior delta: the same pvd twice gives pvd, then 0
  pvi_sp->pv.gd_pvlv = false;
  Reward(false);
  net->phase_no = 1;
  U0(pvi)->act_m = 0.7f;
  U0(pvi)->misc_1 = 0.0f;
  EXPECT_NEAR(pvi_sp->Compute_PVDa(pvi, net), -0.2f, 1e-6f);
  pvi_sp->PostSettle(pvi, net);   // the last phase stores the prior
  EXPECT_NEAR(U0(pvi)->misc_1, -0.2f, 1e-6f);
  U0(pvi)->act_m = 0.7f;   // the phase end recorded its own act_m
  EXPECT_NEAR(pvi_sp->Compute_PVDa(pvi, net), 0.0f, 1e-6f);
  Reward(true);   // a reward resets the prior
  pvi_sp->Update_PVPrior(pvi, net);
  EXPECT_EQ(U0(pvi)->misc_1, 0.0f);
  // PVi is trained on the primary value of the trial, in the last phase only
  Reward(false);
  EXPECT_TRUE(pvi_sp->Compute_dWt_FirstPlus_Test(pvi, net));
  pvi_sp->Compute_dWt_Layer_pre(pvi, net);
  EXPECT_FLOAT_EQ(U0(pvi)->act_p, 0.5f);
  net->phase_no = 0;
  EXPECT_FALSE(pvi_sp->Compute_dWt_FirstPlus_Test(pvi, net));
  EXPECT_FALSE(pvi_sp->Compute_SRAvg_Test(pvi, net));
}

TEST_F(PVLVNet, RewardDetectionIsDecidedInTheFirstPhaseAboveItsThreshold) {
  const struct {
    int phase;
    float pvr;
    bool before, detected;
  } cases[] = {{0, 0.8f, false, true},
               {0, 0.7f, true, false},
               {0, 0.69f, false, false},
               {1, 0.95f, true, true}};   // later phases keep the first phase's decision
  for (const auto& c : cases) {
    net->pv_detected = c.before;
    net->phase_no = c.phase;
    // units 1..n code the value; the decoded value lands in unit 0 during the cycle statistics
    pvr_sp->Compute_CycleStats(pvr, net);
    if (c.phase == 0) {
      U0(pvr)->act_eq = c.pvr;
      EXPECT_EQ(pvr_sp->Compute_PVDetect(pvr, net), c.detected) << c.pvr;
      EXPECT_FLOAT_EQ(net->pvlv_pvr, c.pvr);
    }
    EXPECT_EQ(net->pv_detected, c.detected) << c.phase << " " << c.pvr;
  }
  // a punishment is still a primary value: trained toward 1; no feedback toward .5
  net->phase_no = 1;
  Reward(true, 0.0f);
  pvr_sp->Compute_dWt_Layer_pre(pvr, net);
  EXPECT_FLOAT_EQ(U0(pvr)->act_p, 1.0f);
  Reward(false);
  pvr_sp->Compute_dWt_Layer_pre(pvr, net);
  EXPECT_FLOAT_EQ(U0(pvr)->act_p, 0.5f);
  // the check accepts marker and self projections, and refuses a plain learning one
  taMsgCapture cap;
  EXPECT_TRUE(pvr_sp->CheckConfig_Layer(pvr, false));
  net->FindMakePrjnAdd(pvr, stim, nullptr, static_cast<ConSpec*>(net->specs.New(1, LeabraConSpec::StatTypeDef())));
  BuildNet();
  cap.Clear();
  EXPECT_FALSE(pvr_sp->CheckConfig_Layer(pvr, false));
  EXPECT_TRUE(cap.Contains("requires recv connections to be of type PVrConSpec"));
}

TEST_F(PVLVNet, LearnedValueDopamineIsTheChangeSinceTheLastTrial) {
  lve_sp->lv.gd_pvlv = true;
  net->phase_no = 1;
  Reward(false);
  // weight initialisation leaves no valid prior: no dopamine on the first trial
  EXPECT_EQ(U0(lve)->misc_1, -1.0f);
  U0(lve)->act_eq = 0.8f;
  EXPECT_EQ(lve_sp->Compute_LVDa(lve, nullptr, net), 0.0f);
  lve_sp->PostSettle(lve, net);   // no reward: the prior is this trial's value
  EXPECT_FLOAT_EQ(U0(lve)->misc_1, 0.8f);
  U0(lve)->act_eq = 0.5f;
  EXPECT_NEAR(lve_sp->Compute_LVDa(lve, nullptr, net), -0.3f, 1e-6f);
  lve_sp->lv.pos_y_dot_only = true;   // a fall gives nothing; the units still show it
  EXPECT_EQ(lve_sp->Compute_LVDa(lve, nullptr, net), 0.0f);
  EXPECT_NEAR(U0(lve)->dav, -0.3f, 1e-6f);
  lve_sp->lv.pos_y_dot_only = false;
  // after a detected primary value the prior is reset: no dopamine on the next trial
  Reward(false, 0.0f, true);
  lve_sp->Update_LVPrior(lve, net);
  EXPECT_EQ(U0(lve)->misc_1, -1.0f);
  EXPECT_EQ(lve_sp->Compute_LVDa(lve, nullptr, net), 0.0f);
}

TEST_F(PVLVNet, LearnedValueLearnsOnlyWithPrimaryValueAndTowardNoRewardWhenNoneCame) {
  net->phase_no = 1;
  Reward(false);
  EXPECT_FALSE(lve_sp->Compute_dWt_FirstPlus_Test(lve, net));
  EXPECT_FALSE(lve_sp->Compute_dWt_Nothing_Test(lve, net));
  U0(lve)->act_p = 0.33f;
  lve_sp->Compute_dWt_Layer_pre(lve, net);
  EXPECT_FLOAT_EQ(U0(lve)->act_p, 0.33f);   // not clamped
  Reward(false, 0.0f, true);   // expected, not delivered
  EXPECT_TRUE(lve_sp->Compute_dWt_FirstPlus_Test(lve, net));
  net->pvlv_dav = -0.25f;
  lve_sp->Compute_dWt_Layer_pre(lve, net);
  EXPECT_FLOAT_EQ(U0(lve)->act_p, 0.5f);
  EXPECT_FLOAT_EQ(U0(lve)->dav, -0.25f);
  net->phase_no = 0;
  EXPECT_FALSE(lve_sp->Compute_dWt_FirstPlus_Test(lve, net));
}

TEST_F(PVLVNet, InhibitoryLearnedValueLeavesThePublishedExcitatoryValueAlone) {
  LeabraLayer* lvi = static_cast<LeabraLayer*>(net->layers.New(1, LeabraLayer::StatTypeDef()));
  lvi->SetName("LVi");
  lvi->un_geom = lve->un_geom;
  LViLayerSpec* lvi_sp = static_cast<LViLayerSpec*>(net->specs.New(1, LViLayerSpec::StatTypeDef()));
  lvi->SetLayerSpec(lvi_sp);
  lvi->SetUnitSpec(lve->GetUnitSpec());
  BuildNet();
  // LVi runs after LVe in the layer order
  lve_sp->Compute_CycleStats(lve, net);
  U0(lve)->act_eq = 0.9f;
  net->pvlv_lve = 0.9f;
  lvi_sp->Compute_CycleStats(lvi, net);
  U0(lvi)->act_eq = 0.2f;
  lvi_sp->Compute_CycleStats(lvi, net);
  EXPECT_FLOAT_EQ(net->pvlv_lve, 0.9f);
  EXPECT_EQ(net->pvlv_lvi, U0(lvi)->act_eq);
  // the older formulation reads LVi, floored by min_lvi
  lve_sp->lv.gd_pvlv = false;
  U0(lve)->act_eq = 0.9f;
  U0(lve)->misc_1 = 0.0f;
  U0(lvi)->act_eq = 0.05f;
  EXPECT_NEAR(lve_sp->Compute_LVDa(lve, lvi, net), 0.8f, 1e-6f);
  U0(lvi)->act_eq = 0.3f;
  EXPECT_NEAR(lve_sp->Compute_LVDa(lve, lvi, net), 0.6f, 1e-6f);
}

TEST_F(PVLVNet, NoveltyIsTheMinusPhaseValueAboveItsThreshold) {
  U0(nv)->act_m = 0.7f;
  U0(nv)->misc_1 = 0.0f;
  EXPECT_NEAR(nv_sp->Compute_NVDa_raw(nv, net), 0.6f, 1e-6f);
  EXPECT_EQ(nv_sp->Compute_NVDa(nv, net), 0.0f);   // da_gain 0 by default
  nv_sp->Compute_CycleStats(nv, net);
  U0(nv)->act_m = 0.7f;
  EXPECT_NEAR(nv_sp->Compute_NVDa_raw(nv, net), 0.6f, 1e-6f);
  nv_sp->nv.da_gain = 0.5f;
  EXPECT_NEAR(nv_sp->Compute_NVDa(nv, net), 0.3f, 1e-6f);
  U0(nv)->act_m = 0.05f;   // below the threshold
  EXPECT_EQ(nv_sp->Compute_NVDa_raw(nv, net), 0.0f);
  FOREACH_LEAF(Unit, u, nv->units) EXPECT_EQ(static_cast<LeabraUnit*>(u)->dav, 0.0f);
  // trained toward 0 on every trial; a reward resets the prior
  net->phase_no = 1;
  Reward(true);
  nv_sp->Compute_dWt_Layer_pre(nv, net);
  EXPECT_EQ(U0(nv)->act_p, 0.0f);
  U0(nv)->misc_1 = 0.4f;
  nv_sp->Update_NVPrior(nv, net);
  EXPECT_EQ(U0(nv)->misc_1, 0.0f);
}

TEST_F(PVLVNet, DopamineLayerChoosesPrimaryValueWhenPresentOrExpected) {
  // fixed contributions: pv from PVi's act_m, lv from LVe's change, nv from NV
  auto set = [&](float pvi_m, float lve_now, float lve_prior, float nv_m) {
    net->phase_no = 1;
    U0(pvi)->act_m = pvi_m;
    U0(lve)->act_eq = lve_now;
    U0(lve)->misc_1 = lve_prior;
    U0(nv)->act_m = nv_m;
    U0(nv)->misc_1 = 0.0f;
  };
  const struct {
    bool avail, detected, add;
    float da;
  } cases[] = {
      {false, false, false, 0.2f},          // lv only (nv gain 0)
      {true, false, false, 0.3f},           // pv: 1 - .7
      {false, true, false, -0.2f},          // detected, none came: .5 - .7
      {true, false, true, 0.3f + 0.2f},     // add_pv_lv
  };
  for (const auto& c : cases) {
    set(0.7f, 0.6f, 0.4f, 0.3f);
    Reward(c.avail, 1.0f, c.detected);
    da_sp->da.add_pv_lv = c.add;
    da_sp->da.tonic_da = 0.1f;
    da_sp->Compute_CycleStats(vta, net);
    EXPECT_NEAR(net->pvlv_dav, c.da, 1e-5f) << c.avail << c.detected << c.add;
    EXPECT_NEAR(vta->dav, c.da, 1e-5f);
    EXPECT_NEAR(U0(vta)->act, c.da + 0.1f, 1e-5f);   // the tonic level shows in the activation
    EXPECT_NEAR(U0(stim)->dav, 0.0f, 1e-6f);          // no projection from the VTA: nothing sent
  }
  // the novelty term joins the learned value with its gain
  nv_sp->nv.da_gain = 1.0f;
  set(0.7f, 0.6f, 0.4f, 0.3f);
  Reward(false);
  da_sp->da.add_pv_lv = false;
  da_sp->Compute_CycleStats(vta, net);
  EXPECT_NEAR(net->pvlv_dav, 0.2f + 0.2f, 1e-5f);
  da_sp->da.da_gain = 2.0f;
  da_sp->Compute_CycleStats(vta, net);
  EXPECT_NEAR(net->pvlv_dav, 0.8f, 1e-5f);
}

TEST_F(PVLVNet, DopamineReachesTheReceiversOfTheDopamineLayer) {
  ASSERT_TRUE(wiz->PVLV(net, true));   // da_mod_all: every other layer receives from the VTA
  net->Init_Weights();
  net->phase_no = 1;
  Reward(true, 1.0f);
  U0(pvi)->act_m = 0.6f;
  da_sp->da.tonic_da = 0.05f;
  da_sp->Compute_CycleStats(vta, net);
  FOREACH_LEAF(Unit, u, stim->units) EXPECT_NEAR(static_cast<LeabraUnit*>(u)->dav, 0.4f + 0.05f, 1e-5f);
  stim->Lesion();   // a lesioned layer gets nothing
  FOREACH_LEAF(Unit, v, stim->units) static_cast<LeabraUnit*>(v)->dav = -9.0f;
  da_sp->Compute_CycleStats(vta, net);
  FOREACH_LEAF(Unit, w, stim->units) EXPECT_EQ(static_cast<LeabraUnit*>(w)->dav, -9.0f);
}

TEST_F(PVLVNet, MissingInputLayerGivesNoDopamineAndIsReportedOnce) {
  net->RemovePrjn(vta, pvi);
  // a second dopamine layer of the same spec, with no inputs at all
  LeabraLayer* vta2 = static_cast<LeabraLayer*>(net->layers.New(1, LeabraLayer::StatTypeDef()));
  vta2->SetName("VTA2");
  vta2->un_geom.Set(1, 1);
  vta2->SetLayerSpec(da_sp);
  vta2->SetUnitSpec(vta->GetUnitSpec());
  BuildNet();
  net->phase_no = 1;
  Reward(true);
  taMsgCapture cap;
  for (int i = 0; i < 3; ++i) {   // layer after layer, cycle after cycle
    da_sp->Compute_CycleStats(vta, net);
    da_sp->Compute_CycleStats(vta2, net);
  }
  EXPECT_EQ(net->pvlv_dav, 0.0f);
  EXPECT_EQ(cap.errors(), 2);   // once per layer
  EXPECT_TRUE(cap.Contains("PVi"));
  EXPECT_TRUE(cap.Contains("VTA2"));
  cap.Clear();
  EXPECT_FALSE(da_sp->CheckConfig_Layer(vta, false));
  EXPECT_TRUE(cap.Contains("did not find PVi layer to get Da from!"));
}

TEST_F(PVLVNet, TonicDisplayShowsTheNetworksTonicLevel) {
  LeabraLayer* tonic = static_cast<LeabraLayer*>(net->layers.New(1, LeabraLayer::StatTypeDef()));
  tonic->SetName("TonicDA");
  tonic->un_geom.Set(12, 1);
  auto* ts = static_cast<PVLVTonicDaLayerSpec*>(net->specs.New(1, PVLVTonicDaLayerSpec::StatTypeDef()));
  tonic->SetLayerSpec(ts);
  tonic->SetUnitSpec(vta->GetUnitSpec());
  BuildNet();
  net->Init_Weights();
  ts->Compute_ApplyInhib(tonic, net);
  EXPECT_NEAR(U0(tonic)->act_eq, 0.0f, 1e-6f);
  net->pvlv_tonic_da = 0.6f;
  ts->Compute_ApplyInhib(tonic, net);
  EXPECT_NEAR(U0(tonic)->act_eq, 0.6f, 1e-6f);
  EXPECT_TRUE(tonic->hard_clamped);
  FOREACH_LEAF(Unit, u, tonic->units) EXPECT_TRUE(u->HasUnitFlag(Unit::LAYER_SET));
  // its check repairs a unit spec without negative ranges, says so as warnings, and passes
  auto* us = static_cast<LeabraUnitSpec*>(net->specs.New(1, LeabraUnitSpec::StatTypeDef()));
  tonic->SetUnitSpec(us);
  taMsgCapture cap;
  EXPECT_TRUE(ts->CheckConfig_Layer(tonic, false));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  EXPECT_TRUE(cap.Contains("requires UnitSpec act_range.max = 2, min = -2, I just set it for you in spec:"));
  EXPECT_EQ(us->act_range.min, -2.0f);
  EXPECT_EQ(us->clamp_range.max, 2.0f);
}

TEST_F(PVLVNet, MarkerProjectionWithoutConnectionsGetsTheValueSkippingSpecOnce) {
  // a one-to-one marker projection that reaches no sender unit: the check gives it a spec that
  // pairs from unit 1 (the sender's value unit 0 is no code unit), made in the group of the
  // spec it replaces; the rebuild the message asks for then connects it
  auto* far = static_cast<OneToOnePrjnSpec*>(net->specs.New(1, OneToOnePrjnSpec::StatTypeDef()));
  far->send_start = 50;
  Projection* p = nullptr;
  for (int i = 0; i < vta->projections.size; ++i)
    if (vta->projections.FastEl(i)->from.ptr() == pvi) p = vta->projections.FastEl(i);
  ASSERT_NE(p, nullptr);
  p->SetPrjnSpec(far);
  BuildNet();
  ASSERT_EQ(U0(vta)->recv.FastEl(p->recv_idx)->size, 0);
  taMsgCapture cap;
  EXPECT_FALSE(da_sp->CheckConfig_Layer(vta, false));
  EXPECT_TRUE(cap.Contains("requires a special projection spec that I just made"));
  auto* made = dynamic_cast<OneToOnePrjnSpec*>(p->GetPrjnSpec());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name, "VTAOneToOnePrjn");
  EXPECT_EQ(made->send_start, 1);
  EXPECT_EQ(made->GetOwner(), far->GetOwner());
  cap.Clear();
  da_sp->CheckConfig_Layer(vta, false);   // not rebuilt yet: the same spec, no second message
  EXPECT_FALSE(cap.Contains("requires a special projection spec"));
  EXPECT_EQ(p->GetPrjnSpec(), made);
  BuildNet();
  EXPECT_EQ(U0(vta)->recv.FastEl(p->recv_idx)->size, 1);
  cap.Clear();
  EXPECT_TRUE(da_sp->CheckConfig_Layer(vta, false)) << cap.Last();
}

TEST_F(PVLVNet, DefaultsRestoreTheLayerSettingsButKeepTheDopamineParameters) {
  da_sp->da.da_gain = 0.5f;
  da_sp->da.add_pv_lv = true;
  da_sp->kwta.k = 5;
  da_sp->inhib.kwta_pt = 0.6f;
  da_sp->Defaults();
  EXPECT_EQ(da_sp->kwta.k, 1);
  EXPECT_FLOAT_EQ(da_sp->inhib.kwta_pt, 0.25f);
  EXPECT_FLOAT_EQ(da_sp->da.da_gain, 0.5f);
  EXPECT_TRUE(da_sp->da.add_pv_lv);
  // so running the wizard again keeps them too
  taMsgCapture quiet;
  ASSERT_TRUE(wiz->PVLV(net));
  EXPECT_FLOAT_EQ(da_sp->da.da_gain, 0.5f);
}

TEST_F(PVLVNet, OlderFormulationPairsLearnedValueGroupsAsTheirCountsAllow) {
  // LVe and LVi layers with two unit groups or none; the value of each group is its unit 0
  auto* e_sp = static_cast<LVeLayerSpec*>(net->specs.New(1, LVeLayerSpec::StatTypeDef()));
  auto* i_sp = static_cast<LViLayerSpec*>(net->specs.New(1, LViLayerSpec::StatTypeDef()));
  e_sp->lv.gd_pvlv = false;
  auto make = [&](const char* nm, LeabraLayerSpec* sp, bool groups) {
    auto* l = static_cast<LeabraLayer*>(net->layers.New(1, LeabraLayer::StatTypeDef()));
    l->SetName(nm);
    l->un_geom.Set(4, 1);
    l->unit_groups = groups;
    if (groups) l->gp_geom.Set(2, 1);
    l->SetLayerSpec(sp);
    l->SetUnitSpec(lve->GetUnitSpec());
    return l;
  };
  LeabraLayer* e_gp = make("LVeGroups", e_sp, true);
  LeabraLayer* e_lay = make("LVeLayer", e_sp, false);
  LeabraLayer* i_gp = make("LViGroups", i_sp, true);
  LeabraLayer* i_lay = make("LViLayer", i_sp, false);
  BuildNet();
  auto set = [](LeabraLayer* l, int g, float v) {
    LeabraUnit* u = PVLVLayerSpec::Unit0(l, l->unit_groups ? Layer::ACC_GP : Layer::ACC_LAY, g);
    ASSERT_NE(u, nullptr);
    u->act_eq = v;
    u->misc_1 = 0.0f;
  };
  set(e_gp, 0, 0.9f);
  set(e_gp, 1, 0.5f);
  set(e_lay, 0, 0.9f);
  set(i_gp, 0, 0.3f);
  set(i_gp, 1, 0.6f);
  set(i_lay, 0, 0.05f);   // below min_lvi 0.1
  const struct {
    LeabraLayer *e, *i;
    float da;
  } cases[] = {
      {e_gp, i_gp, ((0.9f - 0.3f) + (0.5f - 0.6f)) / 2},    // group with group
      {e_lay, i_lay, 0.9f - 0.1f},                          // layer with layer
      {e_lay, i_gp, ((0.9f - 0.3f) + (0.9f - 0.6f)) / 2},   // the LVe layer with each LVi group
      {e_gp, i_lay, ((0.9f - 0.1f) + (0.5f - 0.1f)) / 2},   // each LVe group with the LVi layer
  };
  for (const auto& c : cases)
    EXPECT_NEAR(e_sp->Compute_LVDa(c.e, c.i, net), c.da, 1e-5f) << c.e->name << " / " << c.i->name;
  // each LVe group's units show its own delta
  e_sp->Compute_LVDa(e_gp, i_gp, net);
  EXPECT_NEAR(PVLVLayerSpec::Unit0(e_gp, Layer::ACC_GP, 1)->dav, 0.5f - 0.6f, 1e-5f);
}

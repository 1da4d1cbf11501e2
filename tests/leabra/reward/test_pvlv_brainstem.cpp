// The unit and layer specs of the extended dopamine circuit that stand on the Leabra core:
// PPTg (positive temporal derivative of the net input), LHb/RMTg (dips from disagreeing
// pathways) and the VS patch (plus phase from its PV driver).

#include <gtest/gtest.h>

#include "LHbRMTgUnitSpec.h"
#include "LeabraDeltaConSpec.h"
#include "LeabraRecvCons.h"
#include "MarkerConSpec.h"
#include "OneToOnePrjnSpec.h"
#include "PPTgUnitSpec.h"
#include "VSPatchLayerSpec.h"
#include "taMsgSink.h"
#include "variants/variants_fixture.h"

namespace {

struct PPTgNet : VariantNet {
  PPTgUnitSpec* us = nullptr;
  LeabraUnit* u = nullptr;
  PPTgNet() {
    us = NewSpec<PPTgUnitSpec>();
    out->SetUnitSpec(us);
    BuildAll(3);
    u = U(out, 0);
  }
};

}  // namespace

TEST(PVLVPPTgUnitSpec, ActivationFollowsThePositiveRiseOfTheNetInputSinceTheLastPlusPhase) {
  struct Case {
    float prev, now, gain;
    float act;   // with clamp_act
  } cases[] = {
      {0.3f, 0.4f, 2.0f, 0.2f},   // rose by 0.1, gain 2
      {0.4f, 0.4f, 2.0f, 0.0f},   // no rise
      {0.5f, 0.2f, 1.0f, 0.0f},   // fell: rectified
      {0.0f, 0.9f, 0.0f, 0.0f},   // gain 0 silences the unit
  };
  for (const Case& c : cases) {
    PPTgNet f;
    f.us->clamp_act = true;
    f.us->d_net_gain = c.gain;
    f.u->misc_1 = c.prev;
    f.u->net = c.now;
    f.u->da = 0.7f;
    f.us->Compute_Act(f.u, f.net);
    EXPECT_NEAR(f.u->act, c.act, 1e-6f) << c.prev << " -> " << c.now;
    EXPECT_EQ(f.u->act_eq, f.u->act);
    EXPECT_EQ(f.u->act_nd, f.u->act);
    EXPECT_EQ(f.u->act_lrn, f.u->act);
    EXPECT_EQ(f.u->da, 0.0f);
    EXPECT_EQ(f.u->net, c.now);   // the visible net input stays the raw one
  }
  // without clamp_act the activation function sees the delta: a large rise activates the
  // unit, none leaves it at rest
  PPTgNet f;
  f.u->misc_1 = 0.0f;
  f.u->net = 2.0f;
  for (int i = 0; i < 30; ++i) f.us->Compute_Act(f.u, f.net);
  const float driven = f.u->act;
  PPTgNet g;
  g.u->misc_1 = 2.0f;
  g.u->net = 2.0f;
  for (int i = 0; i < 30; ++i) g.us->Compute_Act(g.u, g.net);
  EXPECT_GT(driven, 0.5f);
  EXPECT_LT(g.u->act, 0.01f);
}

TEST(PVLVPPTgUnitSpec, ReferenceIsRefreshedOnlyAtTheEndOfPlusPhases) {
  PPTgNet f;
  f.u->misc_1 = 0.25f;
  f.u->net = 0.6f;
  f.net->phase = LeabraNetwork::MINUS_PHASE;
  f.us->PostSettle(f.u, f.net);
  EXPECT_EQ(f.u->misc_1, 0.25f);
  f.net->phase = LeabraNetwork::PLUS_PHASE;
  f.us->PostSettle(f.u, f.net);
  EXPECT_EQ(f.u->misc_1, 0.6f);
}

namespace {

// LHb/RMTg unit receiving from named one-unit layers; each pathway's per-projection net
// input is set directly
struct LHbNet : LeabraFixture {
  LHbRMTgUnitSpec* us = nullptr;
  LeabraLayer* lhb = nullptr;
  std::vector<LeabraLayer*> srcs;
  explicit LHbNet(std::vector<const char*> names) {
    lhb = AddLayer("LHbRMTg", 1);
    us = NewSpec<LHbRMTgUnitSpec>();
    lhb->SetUnitSpec(us);
    for (const char* nm : names) {
      LeabraLayer* s = AddLayer(nm, 1);
      AddLPrjn(lhb, s);
      srcs.push_back(s);
    }
    BuildAll(5);
    net->SetNetFlag(Network::NETIN_PER_PRJN);
  }
  LeabraUnit* u() { return U(lhb, 0); }
  void SetInputs(std::vector<float> v) {
    for (int p = 0; p < (int)v.size(); ++p) {
      LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(u()->recv.FastEl(p));
      rg->net_raw = v[p];
      rg->net_delta = 0.0f;
    }
  }
};

}  // namespace

TEST(PVLVLHbRMTgUnitSpec, PathwaysAreToldApartByTheSendingLayersName) {
  using P = LHbRMTgUnitSpec;
  const struct {
    const char* name;
    P::Pathway p;
  } cases[] = {
      {"VSPatchInd", P::PATCH_IND}, {"VSPatchDir", P::PATCH_DIR}, {"PatchNoGo", P::PATCH_DIR},
      {"MatrixNoGo", P::MATRIX_IND}, {"VSMatrixInd", P::MATRIX_IND}, {"VSMatrixGo", P::MATRIX_DIR},
      {"PosPV", P::POS_PV},          {"NegPV", P::NEG_PV},          {"Hidden", P::N_PATHWAYS},
      {"patch", P::N_PATHWAYS},   // case-sensitive
  };
  for (const auto& c : cases) EXPECT_EQ(P::PathwayOfLayerName(c.name), c.p) << c.name;
}

TEST(PVLVLHbRMTgUnitSpec, NetInputIsTheSumOfRectifiedDisagreements) {
  LHbNet f({"NegPV", "VSPatchDir", "VSPatchInd", "PosPV", "VSMatrixInd", "VSMatrixGo", "Other"});
  f.SetInputs({0.5f, 0.2f, 0.1f, 0.4f, 0.3f, 0.1f, 9.0f});
  f.us->Compute_NetinInteg(f.u(), f.net, -1);
  EXPECT_NEAR(f.u()->net_raw, 0.3f, 1e-6f);   // max(0, .5-.2) + 0 (matrix gain 0) + max(0, .1-.4)
  EXPECT_GT(f.u()->net, 0.0f);

  // matrix on, as a temporal derivative: a fall of the indirect input since the plus phase dips
  f.us->gains.matrix = 1.0f;
  f.SetInputs({0.0f, 0.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f});
  f.u()->misc_1 = 0.5f;
  f.us->Compute_NetinInteg(f.u(), f.net, -1);
  EXPECT_NEAR(f.u()->net_raw, 0.3f, 1e-6f);
  f.u()->misc_1 = 0.1f;   // it rose: no dip
  f.SetInputs({0.0f, 0.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f});
  f.us->Compute_NetinInteg(f.u(), f.net, -1);
  EXPECT_EQ(f.u()->net_raw, 0.0f);
  // plus phase keeps the indirect input for the next trial; the minus phase does not
  f.net->phase = LeabraNetwork::MINUS_PHASE;
  f.us->PostSettle(f.u(), f.net);
  EXPECT_EQ(f.u()->misc_1, 0.1f);
  f.net->phase = LeabraNetwork::PLUS_PHASE;
  f.us->PostSettle(f.u(), f.net);
  EXPECT_NEAR(f.u()->misc_1, 0.2f, 1e-6f);
  // without the temporal derivative: indirect minus direct
  f.us->gains.matrix_td = false;
  f.SetInputs({0.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.2f, 0.0f});
  f.us->Compute_NetinInteg(f.u(), f.net, -1);
  EXPECT_NEAR(f.u()->net_raw, 0.4f, 1e-6f);
  // overall gain
  f.us->gains.all = 2.0f;
  f.SetInputs({0.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.2f, 0.0f});
  f.us->Compute_NetinInteg(f.u(), f.net, -1);
  EXPECT_NEAR(f.u()->net_raw, 0.8f, 1e-6f);
  // in context mode the context net input joins the drive (not the gated context activation)
  auto net_after = [&](bool ti) {
    f.net->ti_mode = ti;
    f.u()->net = 0.0f;
    f.u()->net_ctxt = 0.5f;
    f.u()->act_ctxt = 9.0f;
    f.SetInputs({0.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.2f, 0.0f});
    f.us->Compute_NetinInteg(f.u(), f.net, -1);
    return f.u()->net;
  };
  const float plain = net_after(false);
  EXPECT_NEAR(net_after(true) - plain, f.us->dt.net * 0.5f, 1e-5f);
}

TEST(PVLVLHbRMTgUnitSpec, HardClampedLayerKeepsItsNetInput) {
  LHbNet f({"NegPV", "VSPatchDir"});
  f.u()->net = 0.42f;
  f.u()->net_raw = 0.1f;
  f.lhb->hard_clamped = true;
  f.SetInputs({0.9f, 0.0f});
  f.us->Compute_NetinInteg(f.u(), f.net, -1);
  EXPECT_EQ(f.u()->net, 0.42f);
  EXPECT_EQ(f.u()->net_raw, 0.1f);
}

TEST(PVLVLHbRMTgUnitSpec, CheckNamesEachMissingInputAndTurnsOnPerProjectionNetInput) {
  {
    LHbNet f({"NegPV", "VSMatrixInd"});
    f.net->ClearNetFlag(Network::NETIN_PER_PRJN);
    taMsgCapture cap;
    EXPECT_FALSE(f.us->CheckConfig_Unit(f.u(), false));
    EXPECT_TRUE(f.net->NetinPerPrjn());
    EXPECT_TRUE(cap.Contains("did not find VS Patch Direct recv projection"));
    EXPECT_TRUE(cap.Contains("did not find VS Patch Indirect recv projection"));
    EXPECT_TRUE(cap.Contains("did not find PV Positive recv projection -- searches for PosPV in layer name"));
    EXPECT_FALSE(cap.Contains("did not find PV Negative"));
  }
  LHbNet f({"NegPV", "VSPatchDir", "VSPatchInd", "PosPV"});   // the matrix is optional
  taMsgCapture cap;
  EXPECT_TRUE(f.us->CheckConfig_Unit(f.u(), false));
  EXPECT_EQ(cap.errors(), 0);
}

namespace {

// a patch layer of 3 units, each with a marker projection from a PV driver layer and a
// learning projection from an input layer
struct PatchNet : LeabraFixture {
  LeabraLayer* pv = nullptr;
  LeabraLayer* pv2 = nullptr;
  LeabraLayer* in = nullptr;
  LeabraLayer* patch = nullptr;
  VSPatchLayerSpec* ls = nullptr;
  MarkerConSpec* mk = nullptr;
  LeabraPrjn* in_prjn = nullptr;
  explicit PatchNet(bool marker = true, bool second_marker = false) {
    pv = AddLayer("PosPV", 3);
    pv2 = AddLayer("PosPV2", 3);
    in = AddLayer("Stim", 4);
    patch = AddLayer("VSPatchInd", 3);
    ls = NewSpec<VSPatchLayerSpec>();
    patch->SetLayerSpec(ls);
    mk = NewSpec<MarkerConSpec>();
    in_prjn = AddLPrjn(patch, in);
    in_prjn->SetConSpec(NewSpec<LeabraDeltaConSpec>());
    if (marker) {
      LeabraPrjn* p = AddLPrjn(patch, pv);
      UsePrjnSpec<OneToOnePrjnSpec>(p);
      p->SetConSpec(mk);
    }
    if (second_marker) {
      LeabraPrjn* p = AddLPrjn(patch, pv2);
      UsePrjnSpec<OneToOnePrjnSpec>(p);
      p->SetConSpec(mk);
    }
    BuildAll(9);
  }
};

}  // namespace

TEST(PVLVVSPatchLayerSpec, PlusPhaseActivationIsTheFirstMarkerSendersActivation) {
  PatchNet f(true, true);
  for (int i = 0; i < 3; ++i) {
    f.U(f.pv, i)->act = 0.7f - 0.2f * i;
    f.U(f.pv2, i)->act = 0.05f;
    f.U(f.patch, i)->act = 0.33f;   // its own activity does not count
  }
  f.net->phase = LeabraNetwork::MINUS_PHASE;
  f.ls->PostSettle(f.patch, f.net);
  EXPECT_EQ(f.U(f.patch, 0)->act_p, 0.0f);   // the minus phase is left alone
  f.net->phase = LeabraNetwork::PLUS_PHASE;
  f.ls->PostSettle(f.patch, f.net);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(f.U(f.patch, i)->act_p, 0.7f - 0.2f * i);
  // only the first marker group is the driver: a second one must be a learning projection too
  taMsgCapture cap;
  EXPECT_FALSE(f.ls->CheckConfig_Layer(f.patch, false));
  EXPECT_TRUE(cap.Contains("requires recv connections to be of type LeabraDeltaConSpec"));
  PatchNet g;
  EXPECT_TRUE(g.ls->CheckConfig_Layer(g.patch, true));
}

TEST(PVLVVSPatchLayerSpec, WithoutAMarkerTheUnitGetsZeroAndTheCheckSaysWhy) {
  PatchNet f(false);
  f.U(f.patch, 1)->act_p = 0.5f;
  f.net->phase = LeabraNetwork::PLUS_PHASE;
  f.ls->Compute_PVPlus(f.patch, f.net);
  EXPECT_EQ(f.U(f.patch, 1)->act_p, 0.0f);
  taMsgCapture cap;
  EXPECT_FALSE(f.ls->CheckConfig_Layer(f.patch, false));
  EXPECT_TRUE(cap.Contains("did not find MarkerConSpec con from PV driver layer"));
}

TEST(PVLVVSPatchLayerSpec, PlainLearningProjectionFailsTheCheck) {
  PatchNet f;
  f.in_prjn->SetConSpec(f.NewSpec<LeabraConSpec>());
  f.BuildAll(9);
  taMsgCapture cap;
  EXPECT_FALSE(f.ls->CheckConfig_Layer(f.patch, false));
  EXPECT_TRUE(cap.Contains("requires recv connections to be of type LeabraDeltaConSpec"));
}

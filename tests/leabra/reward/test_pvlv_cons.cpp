// The PVLV delta-rule connection specs: the rule under every network rule, the asymmetric
// decrease of reward detection, the novelty decay and the settings an edit cannot undo.

#include <gtest/gtest.h>

#include "NVConSpec.h"
#include "PVConSpec.h"
#include "PVrConSpec.h"
#include "variants/variants_fixture.h"

namespace {

// Finds the connection by the receiving unit's flat index, so callers need not know its position
// in the send group. Returns -99 when nothing connects to ru, a value no check here expects, so a
// missing connection fails instead of reading as zero.
float DwtTo(LeabraSendCons* g, Unit* ru, int var = BaseCons::DWT) {
  for (int c = 0; c < g->size; ++c)
    if (g->UnIdx(c) == ru->flat_idx) return g->OwnCn(c, var);
  return -99.0f;
}

}  // namespace

TEST(PVLVConSpecs, DeltaRuleOnPhaseDifferenceTimesPlusSenderForEveryRule) {
  VariantNet f;
  PVConSpec* pv = f.UseConSpec<PVConSpec>(f.out_hid);
  f.BuildAll(2);
  EXPECT_EQ(pv->lrate, 0.01f);
  EXPECT_EQ(pv->rnd.mean, 0.1);
  EXPECT_EQ(pv->rnd.var, 0.0);
  // The rule multiplies by cur_lrate, not by the lrate of 0.01 checked above, so the expected
  // values use 0.1.
  pv->cur_lrate = 0.1f;
  LeabraUnit* o0 = f.U(f.out, 0);
  LeabraUnit* o1 = f.U(f.out, 1);
  o0->act_p = 0.9f;
  o0->act_m = 0.4f;
  o1->act_p = 0.2f;
  o1->act_m = 0.6f;
  LeabraUnit* s = f.U(f.hid, 0);
  // The three sender activations differ, so reading the wrong one changes the result: the plus
  // phase gives 0.1 * 0.5 * 0.8 = 0.04 for o0, the minus phase would give 0.005.
  s->act_p = 0.8f;
  s->act_m = 0.1f;
  s->act_mid = 0.5f;
  LeabraSendCons* sg = f.SendGp(f.hid, 0);
  using Slot = void (PVConSpec::*)(LeabraSendCons*, LeabraUnit*, LeabraNetwork*);
  for (Slot slot : {&PVConSpec::Compute_dWt_CtLeabraXCAL, &PVConSpec::Compute_dWt_LeabraCHL,
                    &PVConSpec::Compute_dWt_CtLeabraCAL}) {
    (pv->*slot)(sg, s, f.net);
    EXPECT_FLOAT_EQ(DwtTo(sg, o0), 0.1f * 0.5f * 0.8f);
    EXPECT_FLOAT_EQ(DwtTo(sg, o1), 0.1f * -0.4f * 0.8f);
    // Cleared after each slot, so that a slot that does nothing cannot pass on the values left by
    // the one before.
    for (int c = 0; c < sg->size; ++c) sg->OwnCn(c, BaseCons::DWT) = 0.0f;
  }
  pv->send_act = PVConSpec::ACT_MID;
  pv->Compute_dWt_CtLeabraXCAL(sg, s, f.net);
  EXPECT_FLOAT_EQ(DwtTo(sg, o0), 0.1f * 0.5f * 0.5f);
  for (int c = 0; c < sg->size; ++c) sg->OwnCn(c, BaseCons::DWT) = 0.0f;
  // an unlearnable trial changes nothing while ignore_unlearnable is on
  f.net->unlearnable_trial = true;
  pv->Compute_dWt_CtLeabraXCAL(sg, s, f.net);
  EXPECT_EQ(DwtTo(sg, o0), 0.0f);
}

TEST(PVLVConSpecs, WeightUpdateIsLinearWithoutSoftBoundAndKeepsUnchangedWeights) {
  VariantNet f;
  PVConSpec* pv = f.UseConSpec<PVConSpec>(f.out_hid);
  f.BuildAll(2);
  LeabraSendCons* sg = f.SendGp(f.hid, 0);
  LeabraUnit* o0 = f.U(f.out, 0);
  LeabraUnit* o1 = f.U(f.out, 1);
  // A nonzero start value shows that the update writes PDW on both connections: 0.3 where there
  // was a change, 0 where there was none.
  for (int c = 0; c < sg->size; ++c) sg->OwnCn(c, LeabraConSpec::PDW) = 0.5f;
  const float w1 = DwtTo(sg, o1, BaseCons::WT);
  // The search has no end check and relies on o0 being among the receivers of this group.
  int c0 = 0;
  while (sg->UnIdx(c0) != o0->flat_idx) ++c0;
  sg->OwnCn(c0, BaseCons::DWT) = 0.3f;
  pv->Compute_Weights_LeabraCHL(sg, f.U(f.hid, 0), f.net);   // CHL forwards too
  // The weight starts at rnd.mean 0.1 with no variance. A (1 - w) bound would add only 0.3 * 0.9 =
  // 0.27 and give 0.37, well outside the tolerance.
  EXPECT_NEAR(DwtTo(sg, o0, BaseCons::WT), 0.1f + 0.3f, 1e-3f);   // no (1 - w) bound
  EXPECT_NEAR(DwtTo(sg, o0, LeabraConSpec::PDW), 0.3f, 1e-6f);
  EXPECT_EQ(DwtTo(sg, o1, BaseCons::WT), w1);
  EXPECT_EQ(DwtTo(sg, o1, LeabraConSpec::PDW), 0.0f);
  EXPECT_EQ(DwtTo(sg, o0, BaseCons::DWT), 0.0f);
}

TEST(PVLVConSpecs, EditsCannotTurnOnHebbOrNormalisation) {
  VariantNet f;
  PVConSpec* pv = f.UseConSpec<PVConSpec>(f.out_hid);
  // The hebb and err shares are edited together, and UpdateAfterEdit must bring both back, to 0
  // and 1.
  pv->lmix.hebb = 0.3f;
  pv->lmix.err = 0.7f;
  pv->wt_sig.dwt_norm = true;
  pv->UpdateAfterEdit();
  EXPECT_EQ(pv->lmix.hebb, 0.0f);
  EXPECT_EQ(pv->lmix.err, 1.0f);
  EXPECT_FALSE(pv->wt_sig.dwt_norm);
  // Defaults restores the delta settings but leaves the rate alone
  pv->lrate = 0.2f;
  pv->rnd.mean = 0.6;
  pv->Defaults();
  EXPECT_EQ(pv->rnd.mean, 0.1);
  EXPECT_EQ(pv->lmix.hebb, 0.0f);
}

TEST(PVLVConSpecs, DetectionWeightsDecreaseAtAHundredthOfTheRate) {
  VariantNet f;
  PVrConSpec* pvr = f.UseConSpec<PVrConSpec>(f.out_hid);
  f.BuildAll(2);
  pvr->cur_lrate = 0.1f;
  pvr->send_act = PVConSpec::ACT_MID;   // not consulted
  LeabraUnit* o0 = f.U(f.out, 0);
  LeabraUnit* o1 = f.U(f.out, 1);
  o0->act_p = 0.9f;
  o0->act_m = 0.4f;
  // Mirrors o0, with a phase difference of -0.5 instead of 0.5, so only the sign can account for
  // the different size of the two results.
  o1->act_p = 0.4f;
  o1->act_m = 0.9f;
  LeabraUnit* s = f.U(f.hid, 0);
  s->act_p = 1.0f;
  s->act_mid = 0.2f;
  LeabraSendCons* sg = f.SendGp(f.hid, 0);
  pvr->Compute_dWt_CtLeabraXCAL(sg, s, f.net);
  EXPECT_FLOAT_EQ(DwtTo(sg, o0), 0.05f);
  // 0.1 * -0.5 * 1.0 = -0.05, then scaled by wt_dec_mult 0.01.
  EXPECT_FLOAT_EQ(DwtTo(sg, o1), -0.0005f);
  pvr->wt_dec_mult = 0.5f;
  pvr->Defaults();
  EXPECT_EQ(pvr->wt_dec_mult, 0.01f);
}

TEST(PVLVConSpecs, NoveltyWeightsDecayAtEveryUpdate) {
  VariantNet f;
  NVConSpec* nv = f.UseConSpec<NVConSpec>(f.out_hid);
  f.BuildAll(2);
  LeabraSendCons* sg = f.SendGp(f.hid, 0);
  const float w0 = sg->OwnCn(0, BaseCons::WT);
  nv->Compute_Weights_CtLeabraXCAL(sg, f.U(f.hid, 0), f.net);   // decay 0: as PVConSpec
  EXPECT_EQ(sg->OwnCn(0, BaseCons::WT), w0);
  nv->decay = 0.5f;
  nv->cur_lrate = 0.1f;
  nv->Compute_Weights_CtLeabraXCAL(sg, f.U(f.hid, 0), f.net);   // no change learned, still decays
  // One update removes decay * cur_lrate = 0.5 * 0.1 = 5% of the weight.
  EXPECT_NEAR(sg->OwnCn(0, BaseCons::WT), w0 - w0 * 0.05f, 1e-4f);
  // The decay is recorded in PDW as a negative change, although DWT was never set.
  EXPECT_LT(sg->OwnCn(0, LeabraConSpec::PDW), 0.0f);
}

// Leabra learning: the XCAL function, the contrast tables and soft-bounded weight update,
// the group weight changes of XCAL, CHL and CAL on small networks, normalisation, stable
// weights, the bias spec, the schedule helpers and the graph tables.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DataTable.h"
#include "LeabraBiasSpec.h"
#include "LeabraRecvCons.h"
#include "LeabraSRAvgCon.h"
#include "LeabraSendCons.h"
#include "SchedItem.h"
#include "leabra_fixture.h"
#include "taMsgSink.h"

namespace {

// in (2) -> out (2), full, weights drawn from seed 1
struct TwoLayer : LeabraFixture {
  LeabraLayer* in;
  LeabraLayer* out;
  LeabraPrjn* p;
  LeabraConSpec* cs;
  TwoLayer() {
    in = AddLayer("in", 2);
    out = AddLayer("out", 2);
    p = AddLPrjn(out, in);
    BuildAll();
    cs = ConSpecOf(p);
  }
  // Index 0 is enough because the input layer has a single outgoing projection. Connection i of
  // the group leads to output unit i.
  LeabraSendCons* SendOf(LeabraUnit* su) { return static_cast<LeabraSendCons*>(su->send.FastEl(0)); }
  // Writes the short, medium and long averages directly, in place of settling the network to
  // produce them.
  static void Avgs(LeabraUnit* u, float s, float m, float l) {
    u->avg_s = s;
    u->avg_m = m;
    u->avg_l = l;
  }
};

}  // namespace

TEST(LeabraLearn, XCalFunctionValues) {
  XCalLearnSpec x;
  // The ratio is -(1 - d_rev) / d_rev, so -9 corresponds to a d_rev of 0.1.
  EXPECT_FLOAT_EQ(x.d_rev_ratio, -9.0f);
  EXPECT_FLOAT_EQ(x.m_mix, 1.0f - 0.9f);
  EXPECT_FLOAT_EQ(x.thr_m_mix, 0.95f);
  // With threshold 0.25 the curve turns at 0.25 * 0.1 = 0.025. Up to there the change is -9 *
  // srval, so 0.01 gives -0.09; above it the change is srval - 0.25, so 0.05 gives -0.2. Both
  // forms give -0.225 at 0.025, so the curve has no jump there. The first value lies under a small
  // cutoff and gives 0 instead of -0.00045.
  struct Case {
    float srval, dwt;
  } cases[] = {{0.00005f, 0.0f}, {0.01f, -0.09f}, {0.025f, -0.225f}, {0.05f, -0.2f}, {0.25f, 0.0f}, {0.5f, 0.25f}};
  for (const Case& c : cases) EXPECT_NEAR(x.dWtFun(c.srval, 0.25f), c.dwt, 1e-6f) << c.srval;
  x.d_rev = 0.0f;
  x.UpdateAfterEdit();
  // A d_rev of 0 would divide by zero in the ratio, so it is set to -1 and the reversal
  // disappears: the function is srval - thr even at 0.0001, which is not below the cutoff.
  EXPECT_EQ(x.d_rev_ratio, -1.0f);
  for (float s : {0.0001f, 0.01f, 0.2f, 0.9f}) EXPECT_FLOAT_EQ(x.dWtFun(s, 0.25f), s - 0.25f) << s;
  EXPECT_FLOAT_EQ(x.SymSbFun(0.5f), 0.5f);
}

TEST(LeabraLearn, ContrastTablesMatchTheSigmoidAndItsInverse) {
  EXPECT_FLOAT_EQ(WtSigSpec::SigFun(0.5f, 6, 1), 0.5f);
  // The function is 1 / (1 + (off * (1 - w) / w)^gain). For w = 0.25 the ratio is 3 and 3^6 = 729,
  // hence 1/730; 0.75 mirrors it with 729/730. An offset of 1.25 lowers the midpoint to 1 / (1 +
  // 1.25^6).
  EXPECT_NEAR(WtSigSpec::SigFun(0.25f, 6, 1), 1.0f / 730.0f, 1e-7f);
  EXPECT_NEAR(WtSigSpec::SigFun(0.75f, 6, 1), 0.99863f, 1e-5f);
  EXPECT_NEAR(WtSigSpec::SigFun(0.5f, 6, 1.25f), 0.2077f, 1e-4f);
  EXPECT_FLOAT_EQ(WtSigSpec::SigFun61(0.3f), WtSigSpec::SigFun(0.3f, 6, 1));
  EXPECT_NEAR(WtSigSpec::InvFun61(0.3f), WtSigSpec::InvFun(0.3f, 6, 1), 1e-6f);
  LeabraConSpec cs;
  ASSERT_EQ(cs.wt_sig_fun.size, 10001);
  for (float x : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
    // The spec reads both directions from tables, so the results are compared with the direct
    // formulas within a tolerance. The ends 0 and 1 are included because the index must stay
    // inside the table there.
    EXPECT_NEAR(cs.SigFmLinWt(x), WtSigSpec::SigFun(x, 6, 1), 1e-5f) << x;
    EXPECT_NEAR(cs.LinFmSigWt(x), WtSigSpec::InvFun(x, 6, 1), 1e-4f) << x;
  }
  EXPECT_NEAR(cs.LinFmSigWt(cs.SigFmLinWt(0.4f)), 0.4f, 1e-4f);
  // an edit of the gain rebuilds them; an unchanged spec does not
  cs.wt_sig.gain = 1.0f;
  // With gain 1 and offset 1 the sigmoid reduces to the identity, so 0.3 must map to itself once
  // the tables are rebuilt. wt_sig_fun_lst records the parameters they were built for.
  cs.UpdateAfterEdit();
  EXPECT_NEAR(cs.SigFmLinWt(0.3f), 0.3f, 1e-6f);
  EXPECT_EQ(cs.wt_sig_fun_lst.gain, 1.0f);
}

TEST(LeabraLearn, WeightUpdateSoftBoundsAndLeavesNaNOut) {
  LeabraConSpec cs;
  // An increase is scaled by 1 - lin and a decrease by lin, where lin is the linear form of the
  // weight. At lin = 0.5 both halve the change, so 0.1 becomes 0.05.
  struct Case {
    float dwt, pdw;
  } cases[] = {{0.1f, 0.05f}, {-0.1f, -0.05f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    // pdw starts at 9 so that a call which failed to write it would show, also in the case with no
    // change.
    float wt = 0.5f, dwt = c.dwt, pdw = 9.0f, lwt = 0.5f, swt = 0.2f;
    cs.C_Compute_Weights_CtLeabraCAL(wt, dwt, pdw, lwt, swt);
    EXPECT_NEAR(pdw, c.pdw, 1e-4f) << c.dwt;   // lin(0.5) = 0.5 from the inverse table
    EXPECT_EQ(dwt, 0.0f);
    EXPECT_EQ(wt, lwt) << "stable_pct 0: wt is lwt";
    // A zero change must leave the weight exactly as it was; a trip through the two tables could
    // shift it by a rounding error.
    if (c.dwt == 0.0f) EXPECT_EQ(lwt, 0.5f);
    else EXPECT_NEAR(lwt, cs.SigFmLinWt(0.5f + c.pdw), 1e-6f);
  }
  float wt = 0.4f, dwt = std::numeric_limits<float>::quiet_NaN(), pdw = 1.0f, lwt = 0.4f, swt = 0.4f;
  cs.C_Compute_Weights_LeabraCHL(wt, dwt, pdw, lwt, swt);
  EXPECT_EQ(wt, 0.4f);
  EXPECT_EQ(lwt, 0.4f);
  // The NaN is dropped from both change fields, so it cannot spread to later updates.
  EXPECT_EQ(pdw, 0.0f);
  EXPECT_EQ(dwt, 0.0f);
  // stable weights mix in
  cs.stable_mix.stable_pct = 0.8f;
  // The edit brings the derived share of the learning weight in line with the new stable_pct: 1 -
  // 0.8 = 0.2.
  cs.UpdateAfterEdit();
  wt = 0.5f, dwt = 0.1f, lwt = 0.5f, swt = 0.2f;
  cs.C_Compute_Weights_CtLeabraCAL(wt, dwt, pdw, lwt, swt);
  // lwt already holds the updated learning weight here, so the mix uses the value after this
  // change; swt itself stays at 0.2.
  EXPECT_FLOAT_EQ(wt, 0.2f * 0.8f + lwt * 0.2f);
}

TEST(LeabraLearn, NaNChangeIsReportedOnceAndLeavesTheWeights) {
  TwoLayer f;
  LeabraUnit* su = f.U(f.in, 0);
  LeabraSendCons* sg = f.SendOf(su);
  const float w0 = sg->OwnCn(0, BaseCons::WT), w1 = sg->OwnCn(1, BaseCons::WT);
  sg->OwnCn(0, BaseCons::DWT) = std::numeric_limits<float>::quiet_NaN();
  sg->OwnCn(1, BaseCons::DWT) = 0.05f;
  taMsgCapture cap;
  f.cs->Compute_Weights_CtLeabraXCAL(sg, su, f.net);
  // The first update cleared the change, so the NaN is set again to give a second event for the
  // count.
  sg->OwnCn(0, BaseCons::DWT) = std::numeric_limits<float>::quiet_NaN();
  f.cs->Compute_Weights_CtLeabraXCAL(sg, su, f.net);
  EXPECT_EQ(sg->OwnCn(0, BaseCons::WT), w0);
  EXPECT_FALSE(std::isnan(sg->OwnCn(0, LeabraConSpec::LWT)));
  EXPECT_NE(sg->OwnCn(1, BaseCons::WT), w1);   // the sound change still applies
  EXPECT_EQ(f.cs->NaNdWtCount(), 2);
  EXPECT_EQ(cap.msgs.size(), 0u);   // counted where they happen (maybe a worker thread) ...
  // Updates count NaN changes without sending a message; the rate update turns the count into one
  // message. The second call finds nothing new to report.
  f.net->SetCurLrate();             // ... reported once on the calling thread
  f.net->SetCurLrate();
  ASSERT_EQ(cap.msgs.size(), 1u);
  EXPECT_TRUE(cap.Last().contains("not a number")) << cap.Last();
  f.net->Init_Weights();
  // New weights also restart the count.
  EXPECT_EQ(f.cs->NaNdWtCount(), 0);
  // an update on the calling thread reports at once
  f.SendOf(su)->OwnCn(1, BaseCons::DWT) = std::numeric_limits<float>::quiet_NaN();
  // This goes through the unit spec, which sends the report itself, so the second message appears
  // without a rate update.
  LeabraUnitSpec::FromSpec(su->GetUnitSpec())->Compute_Weights(su, f.net);
  EXPECT_EQ(cap.msgs.size(), 2u);
}

TEST(LeabraLearn, InitWeightsSetsLearningAndStableWeights) {
  TwoLayer f;
  for (int s = 0; s < 2; ++s) {
    LeabraSendCons* sg = f.SendOf(f.U(f.in, s));
    for (int i = 0; i < sg->size; ++i) {
      // The effective, learning and stable weights start equal, so mixing them gives the same
      // weight whatever the stable share is.
      EXPECT_EQ(sg->OwnCn(i, LeabraConSpec::LWT), sg->OwnCn(i, BaseCons::WT));
      EXPECT_EQ(sg->OwnCn(i, LeabraConSpec::SWT), sg->OwnCn(i, BaseCons::WT));
      EXPECT_EQ(sg->OwnCn(i, LeabraConSpec::PDW), 0.0f);
    }
  }
  // bias weights start at exactly 0
  for (int i = 1; i < f.net->units_flat.size; ++i) {
    Unit* u = f.net->units_flat.FastEl(i);
    ASSERT_EQ(u->bias.size, 1);
    EXPECT_EQ(u->bias.OwnCn(0, BaseCons::WT), 0.0f);
  }
}

TEST(LeabraLearn, XCalGroupChange) {
  TwoLayer f;
  LeabraUnit* su = f.U(f.in, 0);
  LeabraSendCons* sg = f.SendOf(su);
  LeabraUnit* r0 = f.U(f.out, 0);
  LeabraUnit* r1 = f.U(f.out, 1);
  // r0's short average is above its medium one, so its weight should grow; r1's is below, so its
  // weight should shrink.
  TwoLayer::Avgs(r0, 0.8f, 0.5f, 0.3f);
  TwoLayer::Avgs(r1, 0.1f, 0.4f, 0.2f);
  // an inactive sender (both averages below xcal_lrn 0.01) changes nothing
  TwoLayer::Avgs(su, 0.005f, 0.005f, 0.1f);
  f.cs->Compute_Leabra_dWt(sg, su, f.net);
  EXPECT_EQ(sg->OwnCn(0, BaseCons::DWT), 0.0f);
  EXPECT_EQ(sg->OwnCn(1, BaseCons::DWT), 0.0f);
  TwoLayer::Avgs(su, 0.6f, 0.5f, 0.1f);
  // X_COS_DIFF into an output layer: the threshold is the medium product alone
  f.out->layer_type = Layer::OUTPUT;
  f.cs->Compute_Leabra_dWt(sg, su, f.net);
  // Rebuilds the change from the averages: learning rate 0.02 times the XCAL function of 0.9 short
  // plus 0.1 medium product. For r0 the products are 0.48 and 0.25, which mix to 0.457; against a
  // threshold of 0.25 the change is 0.02 * 0.207 = 0.00414. For r1 the mix is 0.074 against 0.2,
  // giving -0.00252.
  auto expect = [&](LeabraUnit* ru, float thr) {
    const float srs = ru->avg_s * su->avg_s, srm = ru->avg_m * su->avg_m;
    return 0.02f * f.cs->xcal.dWtFun(0.9f * srs + f.cs->xcal.m_mix * srm, thr);
  };
  EXPECT_FLOAT_EQ(sg->OwnCn(0, BaseCons::DWT), expect(r0, r0->avg_m * su->avg_m));
  EXPECT_FLOAT_EQ(sg->OwnCn(1, BaseCons::DWT), expect(r1, r1->avg_m * su->avg_m));
  EXPECT_GT(sg->OwnCn(0, BaseCons::DWT), 0.0f);
  EXPECT_LT(sg->OwnCn(1, BaseCons::DWT), 0.0f);
  // a hidden layer mixes in the long term by 1 - cos_diff_avg
  sg->OwnCn(0, BaseCons::DWT) = 0.0f;
  // The layer type selects the threshold rule, so the same averages now give a different change.
  // The weight change was cleared above so that the expected value holds this call alone.
  f.out->layer_type = Layer::HIDDEN;
  f.out->cos_diff_avg = 0.5f;
  f.cs->Compute_Leabra_dWt(sg, su, f.net);
  // The long-term share is (1 - thr_m_mix) * (1 - cos_diff_avg) = 0.05 * 0.5 = 0.025. For r0 the
  // threshold becomes 0.025 * 0.5 * 0.3 + 0.975 * 0.25 = 0.2475. The long-term product pairs the
  // receiver's long average with the sender's medium one.
  const float L = 0.05f * 0.5f;
  EXPECT_FLOAT_EQ(sg->OwnCn(0, BaseCons::DWT), expect(r0, L * su->avg_m * r0->avg_l + (1 - L) * r0->avg_m * su->avg_m));
  // unlearnable trials are skipped
  sg->OwnCn(0, BaseCons::DWT) = 0.0f;
  f.net->unlearnable_trial = true;
  f.cs->Compute_Leabra_dWt(sg, su, f.net);
  EXPECT_EQ(sg->OwnCn(0, BaseCons::DWT), 0.0f);
}

TEST(LeabraLearn, ChlSendingAverageCorrection) {
  TwoLayer f;
  LeabraUnit* su = f.U(f.in, 0);
  LeabraSendCons* sg = f.SendOf(su);
  f.in->kwta.pct = 0.25f;
  f.cs->Compute_SAvgCor(sg, su, f.net);
  // The correction is 0.5 over an average moved 0.4 of the way from 0.5 towards the layer's
  // expected activity. A pct of 0.25 gives 0.5 / 0.4 = 1.25, so sparse senders are raised; 0.75
  // gives 0.5 / 0.6, so dense ones are lowered.
  EXPECT_FLOAT_EQ(sg->savg_cor, 1.25f);
  f.in->kwta.pct = 0.75f;
  f.cs->Compute_SAvgCor(sg, su, f.net);
  EXPECT_NEAR(sg->savg_cor, 0.5f / 0.6f, 1e-6f);
  // CHL: error and Hebbian terms from the phase activations; none below the sending threshold
  f.net->learn_rule = LeabraNetwork::LEABRA_CHL;
  // The network's rule has to reach the specs before the rate update and the weight change below.
  f.net->SetLearnRule();
  f.net->SetCurLrate();
  su->act_p = 0.9f;
  su->act_m = 0.2f;
  LeabraUnit* ru = f.U(f.out, 0);
  ru->act_p = 0.8f;
  ru->act_m = 0.3f;
  // The gate is the sending layer's plus-phase average, not the unit's own activation: su is
  // active at 0.9 and still nothing is learned.
  f.in->acts_p.avg = 0.0005f;
  f.cs->Compute_Leabra_dWt(sg, su, f.net);
  EXPECT_EQ(sg->OwnCn(0, BaseCons::DWT), 0.0f);
  f.in->acts_p.avg = 0.5f;
  f.cs->Compute_Leabra_dWt(sg, su, f.net);
  const float lin = f.cs->LinFmSigWt(sg->OwnCn(0, LeabraConSpec::LWT));
  // The raw error is 0.72 - 0.06 = 0.66. Being positive, it is bounded by the distance to 1.
  const float err = (0.8f * 0.9f - 0.3f * 0.2f) * (1.0f - lin);
  // The Hebbian part is scaled by the receiver's plus-phase activity. The sender's active share
  // 0.9 pulls the weight up towards savg_cor and the inactive share 0.1 pulls it down towards 0.
  const float heb = 0.8f * (0.9f * (sg->savg_cor - lin) - 0.1f * lin);
  // The mix is almost wholly error-driven, and the rate is 0.01 where the XCAL test expects 0.02.
  EXPECT_FLOAT_EQ(sg->OwnCn(0, BaseCons::DWT), (0.001f * heb + 0.999f * err) * 0.01f);
}

TEST(LeabraLearn, CalNeedsItsConnectionTypeAndLearnsFromTheAverages) {
  LeabraFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 2);
  LeabraPrjn* p = f.AddLPrjn(out, in);
  f.BuildAll();
  f.net->learn_rule = LeabraNetwork::CTLEABRA_CAL;
  f.net->SetLearnRule();
  LeabraConSpec* cs = f.ConSpecOf(p);
  taMsgCapture cap;
  RecvCons* rg = f.U(out, 0)->recv.FastEl(0);
  // The check fails but also sets the projection's connection type. The connections already built
  // keep their old layout, so the network is built again before the check can pass and the sums
  // can be used.
  EXPECT_FALSE(cs->CheckConfig_RecvCons(rg, false));
  EXPECT_EQ(p->con_type, LeabraSRAvgCon::StatTypeDef());
  EXPECT_TRUE(cap.Last().contains("LeabraSRAvgCon")) << cap.Last();
  f.BuildAll();
  EXPECT_TRUE(cs->CheckConfig_RecvCons(f.U(out, 0)->recv.FastEl(0), false));
  LeabraUnit* su = f.U(in, 0);
  LeabraSendCons* sg = static_cast<LeabraSendCons*>(su->send.FastEl(0));
  su->act_lrn = 0.5f;
  f.U(out, 0)->act_lrn = 0.8f;
  f.U(out, 1)->act_lrn = 0.2f;
  // Clears the sums so the two calls below start from 0.
  cs->Trial_Init_SRAvg(sg, su, f.net);
  // Each call adds the activation product, 0.5 * 0.8 = 0.4, to the medium sum; the short sum takes
  // it when the last argument is true. Two calls therefore leave 0.8 medium and 0.4 short.
  cs->Compute_SRAvg(sg, su, f.net, false);
  cs->Compute_SRAvg(sg, su, f.net, true);
  EXPECT_FLOAT_EQ(sg->OwnCn(0, LeabraConSpec::SRAVG_M), 0.8f);
  EXPECT_FLOAT_EQ(sg->OwnCn(0, LeabraConSpec::SRAVG_S), 0.4f);
  LeabraLayer* rl = static_cast<LeabraLayer*>(out);
  // The normalisers turn sums into averages: one sample in the short sum, two in the medium one.
  rl->sravg_vals.s_nrm = 1.0f;
  rl->sravg_vals.m_nrm = 0.5f;
  cs->Compute_Leabra_dWt(sg, su, f.net);
  // Activity was the same in both samples, so the short and medium averages agree and neither
  // connection changes.
  EXPECT_FLOAT_EQ(sg->OwnCn(0, BaseCons::DWT), (0.4f - 0.4f) * 0.02f);
  EXPECT_FLOAT_EQ(sg->OwnCn(1, BaseCons::DWT), (0.1f - 0.5f * 0.2f) * 0.02f);
}

TEST(LeabraLearn, DwtNormalisationRemovesTheMean) {
  TwoLayer f;
  f.cs->wt_sig.dwt_norm = true;
  LeabraUnit* ru = f.U(f.out, 0);
  LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(ru->recv.FastEl(0));
  rg->Cn(0, BaseCons::DWT, f.net) = 0.3f;
  rg->Cn(1, BaseCons::DWT, f.net) = -0.3f;
  // The mean is subtracted, so changes that already cancel must come back bit for bit.
  rg->Compute_dWt_Norm(ru, f.net);   // sums to 0: unchanged
  EXPECT_EQ(rg->Cn(0, BaseCons::DWT, f.net), 0.3f);
  rg->Cn(1, BaseCons::DWT, f.net) = 0.1f;
  rg->Compute_dWt_Norm(ru, f.net);
  // The mean of 0.3 and 0.1 is 0.2, which leaves 0.1 and -0.1.
  EXPECT_FLOAT_EQ(rg->Cn(0, BaseCons::DWT, f.net), 0.1f);
  EXPECT_FLOAT_EQ(rg->Cn(1, BaseCons::DWT, f.net), -0.1f);
  // the sending unit's own group holds the change
  EXPECT_FLOAT_EQ(f.SendOf(f.U(f.in, 0))->OwnCn(0, BaseCons::DWT), 0.1f);
  // and the network learns of it at the rate update
  f.net->SetCurLrate();
  EXPECT_TRUE(f.net->dwt_norm_enabled);
  EXPECT_TRUE(f.net->cos_diff_auto);   // X_COS_DIFF by default
}

TEST(LeabraLearn, StableWeightsAndCopies) {
  TwoLayer f;
  LeabraUnit* su = f.U(f.in, 0);
  LeabraSendCons* sg = f.SendOf(su);
  sg->OwnCn(0, LeabraConSpec::LWT) = 0.7f;
  // Only LWT was altered, so this shows that the learning weight is copied into the stable one and
  // the effective weight is brought up to date as well.
  f.cs->Compute_StableWeights(sg, su, f.net);
  EXPECT_EQ(sg->OwnCn(0, LeabraConSpec::SWT), 0.7f);
  EXPECT_EQ(sg->OwnCn(0, BaseCons::WT), 0.7f);
  LeabraSendCons* other = f.SendOf(f.U(f.in, 1));
  // The destination comes first and the source second. Weights are matched by position, which fits
  // here because both senders reach the same two output units.
  f.cs->Compute_CopyWeights(other, sg, f.net);
  EXPECT_EQ(other->OwnCn(0, BaseCons::WT), 0.7f);
  EXPECT_EQ(other->OwnCn(1, BaseCons::WT), sg->OwnCn(1, BaseCons::WT));
}

TEST(LeabraLearn, BiasSpecLearnsOnlyPastItsThreshold) {
  TwoLayer f;
  LeabraUnit* u = f.U(f.out, 0);
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(u->GetUnitSpec());
  LeabraBiasSpec* bs = dynamic_cast<LeabraBiasSpec*>(us->bias_spec.SPtr());
  ASSERT_NE(bs, nullptr);
  EXPECT_EQ(bs->wt_limits.type, WeightLimits::NONE);
  // Refers to the stored change itself, so each assignment below sets up the next call and each
  // check reads what it wrote. The network must not be rebuilt while it is in use.
  float& dwt = u->bias.OwnCn(0, BaseCons::DWT);
  struct Case {
    // The difference p - m has to reach the threshold of 0.1 and is then taken whole, not reduced
    // by the threshold: 0.7 - 0.5 gives 0.2 * 0.02. In single precision 0.6 - 0.5 comes out
    // slightly above 0.1, so the last case passes.
    float p, m, grow;
  } chl[] = {{0.55f, 0.5f, 0.0f}, {0.7f, 0.5f, 0.2f * 0.02f}, {0.6f, 0.5f, 0.1f * 0.02f}};
  for (const Case& c : chl) {
    dwt = 0.0f;
    u->act_p = c.p;
    u->act_m = c.m;
    bs->B_Compute_dWt_LeabraCHL(&u->bias, u);
    EXPECT_NEAR(dwt, c.grow, 1e-7f) << c.p;
  }
  dwt = 0.0f;
  u->avg_s = 0.30f;
  u->avg_m = 0.25f;
  // The averages differ by 0.05, which is below the threshold.
  bs->B_Compute_Leabra_dWt(&u->bias, u, f.out);
  EXPECT_EQ(dwt, 0.0f);
  u->avg_s = std::numeric_limits<float>::quiet_NaN();
  bs->B_Compute_Leabra_dWt(&u->bias, u, f.out);
  EXPECT_EQ(dwt, 0.0f);
  // With no threshold the same difference of 0.05 now counts.
  bs->dwt_thresh = 0.0f;
  u->avg_s = 0.30f;
  bs->B_Compute_Leabra_dWt(&u->bias, u, f.out);
  EXPECT_FLOAT_EQ(dwt, 0.05f * 0.02f);
  // linear update, no bounds
  for (int i = 0; i < 3; ++i) {
    dwt = 0.6f;
    // Each call adds the whole change and then clears it, so three calls add up to 1.8, beyond the
    // 0 to 1 range of ordinary weights. PDW keeps the last change.
    bs->B_Compute_Weights(&u->bias, u);
  }
  EXPECT_FLOAT_EQ(u->bias.OwnCn(0, BaseCons::WT), 1.8f);
  EXPECT_EQ(u->bias.OwnCn(0, LeabraConSpec::PDW), 0.6f);
  EXPECT_EQ(dwt, 0.0f);
  // defaults restore the bias values over the connection-spec ones
  bs->rnd.mean = 0.3;
  bs->Defaults();
  EXPECT_EQ(bs->rnd.mean, 0.0);
  EXPECT_EQ(bs->rnd.var, 0.0);
  EXPECT_EQ(bs->wt_limits.type, WeightLimits::NONE);
  EXPECT_EQ(bs->dwt_thresh, 0.1f);
  EXPECT_EQ(bs->lrate, 0.02f);
}

TEST(LeabraLearn, LogScheduleAndSchedulePaths) {
  LeabraConSpec cs;
  // Four steps of 10 epochs, falling 1, 0.5, 0.2, 0.1, so that three steps make a factor of ten.
  cs.LogLrateSched(10, 4);
  ASSERT_EQ(cs.lrate_sched.size, 4);
  const float vals[] = {1.0f, 0.5f, 0.2f, 0.1f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cs.lrate_sched.FastEl(i)->start_ctr, i * 10);
    EXPECT_FLOAT_EQ(cs.lrate_sched.FastEl(i)->start_val, vals[i]);
  }
  // The default arguments replace the earlier schedule with seven steps of 50 epochs, ending at
  // 0.01 from epoch 300.
  cs.LogLrateSched();
  ASSERT_EQ(cs.lrate_sched.size, 7);
  EXPECT_EQ(cs.lrate_sched.FastEl(6)->start_ctr, 300);
  EXPECT_FLOAT_EQ(cs.lrate_sched.FastEl(6)->start_val, 0.01f);
  // Epoch 125 lies in the step that starts at 100, and the value holds through the step without
  // interpolation.
  EXPECT_FLOAT_EQ(cs.lrate_sched.GetVal(125), 0.2f);
}

TEST(LeabraLearn, GraphTablesHoldTheFunctions) {
  LeabraConSpec cs;
  DataTable dt;
  cs.GraphXCaldWtFun(&dt, 0.25f);
  // The rows cover 0 to 1 in steps of 0.01, so row 50 is the midpoint.
  ASSERT_EQ(dt.rows, 101);
  EXPECT_NEAR(dt.GetValAsFloat("SRAvg", 100), 0.9999993f, 1e-6f);
  // The function is evaluated at the stored abscissa, so a rounding error in the step does not
  // affect the comparison.
  EXPECT_FLOAT_EQ(dt.GetValAsFloat("dWt", 50), cs.xcal.dWtFun(dt.GetValAsFloat("SRAvg", 50), 0.25f));
  cs.GraphWtSigFun(&dt);   // the same table, refilled
  EXPECT_EQ(dt.rows, 101);
  EXPECT_NEAR(dt.GetValAsFloat("SigWt", 50), 0.5f, 1e-5f);
  cs.GraphXCalSoftBoundFun(&dt);
  EXPECT_NEAR(dt.GetValAsFloat("dWt", 50), 0.5f, 1e-5f);
}

TEST(LeabraLearn, LayerSpecTellsWhenToLearn) {
  TwoLayer f;
  LeabraLayerSpec* ls = f.out->GetLeabraLayerSpec();
  ASSERT_NE(ls, nullptr);
  struct Case {
    LeabraNetwork::PhaseOrder order;
    LeabraNetwork::LearnRule rule;
    // Whether weights change after the first plus phase and after the third phase. With three
    // phases, CHL learns at both points, CTLEABRA_XCAL_C at the plus phase, and XCAL and CAL wait
    // for the third. With MINUS_PLUS the plus phase is the moment to learn.
    bool first_plus, nothing;
  } cases[] = {
      {LeabraNetwork::MINUS_PLUS_NOTHING, LeabraNetwork::LEABRA_CHL, true, true},
      {LeabraNetwork::MINUS_PLUS_NOTHING, LeabraNetwork::CTLEABRA_XCAL_C, true, false},
      {LeabraNetwork::MINUS_PLUS_NOTHING, LeabraNetwork::CTLEABRA_XCAL, false, true},
      {LeabraNetwork::MINUS_PLUS_MINUS, LeabraNetwork::CTLEABRA_CAL, false, true},
      {LeabraNetwork::MINUS_PLUS, LeabraNetwork::CTLEABRA_XCAL, true, true},
  };
  for (const Case& c : cases) {
    f.net->phase_order = c.order;
    f.net->learn_rule = c.rule;
    EXPECT_EQ(ls->Compute_dWt_FirstPlus_Test(f.out, f.net), c.first_plus) << c.order << " " << c.rule;
    EXPECT_EQ(ls->Compute_dWt_Nothing_Test(f.out, f.net), c.nothing) << c.order << " " << c.rule;
    EXPECT_FALSE(ls->Compute_dWt_FirstMinus_Test(f.out, f.net));
  }
  // the layer takes the network's averaging state, held back in the minus phase by a delay
  f.net->sravg_vals.state = CtSRAvgVals::SRAVG_M;
  f.net->phase = LeabraNetwork::MINUS_PHASE;
  f.net->ct_sravg.start = 10;
  f.net->ct_cycle = 12;
  ls->ct_inhib_mod.sravg_delay = 5;
  // The delay counts from ct_sravg.start, so averaging may begin from about cycle 10 + 5 = 15:
  // cycle 12 is held back and cycle 16 is let through.
  ls->Compute_SRAvg_State(f.out, f.net);
  EXPECT_EQ(f.out->sravg_vals.state, CtSRAvgVals::NO_SRAVG);
  f.net->ct_cycle = 16;
  ls->Compute_SRAvg_State(f.out, f.net);
  EXPECT_EQ(f.out->sravg_vals.state, CtSRAvgVals::SRAVG_M);
  // Each call adds one sample to the sum that the state selects. Two calls give a medium sum of 2
  // and a normaliser of 1/2, while the short sum stays at 0.
  ls->Compute_SRAvg_Layer(f.out, f.net);
  ls->Compute_SRAvg_Layer(f.out, f.net);
  EXPECT_EQ(f.out->sravg_vals.m_sum, 2.0f);
  EXPECT_EQ(f.out->sravg_vals.m_nrm, 0.5f);
  EXPECT_EQ(f.out->sravg_vals.s_sum, 0.0f);
}

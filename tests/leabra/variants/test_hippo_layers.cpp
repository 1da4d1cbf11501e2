// The theta-phase hippocampal layers and connection specs on a small hand-made circuit:
// Input -> EC_in -> CA3 -> CA1 -> EC_out, with EC_in -> CA1 and EC_out -> CA1.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CA1LayerSpec.h"
#include "DumpFile.h"
#include "CA3LayerSpec.h"
#include "ECinLayerSpec.h"
#include "ECoutLayerSpec.h"
#include "FullPrjnSpec.h"
#include "HippoEncoderConSpec.h"
#include "LeabraLayerSpec.h"
#include "LeabraRecvCons.h"
#include "OneToOnePrjnSpec.h"
#include "SubiculumLayerSpec.h"
#include "XCalCHLConSpec.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "variants_fixture.h"

namespace {

struct ThetaNet : LeabraFixture {
  LeabraLayer* in;
  LeabraLayer* ecin;
  LeabraLayer* ecout;
  LeabraLayer* ca3;
  LeabraLayer* ca1;
  ECinLayerSpec* ecin_sp;
  ECoutLayerSpec* ecout_sp;
  CA3LayerSpec* ca3_sp;
  CA1LayerSpec* ca1_sp;
  HippoEncoderConSpec* enc_cs;
  LeabraPrjn* ca1_ca3;
  LeabraPrjn* ca1_ecin;

  explicit ThetaNet(int n_threads = 1, int n_ec = 8) : LeabraFixture(n_threads) {
    in = AddLayer("Input", n_ec);
    ecin = AddLayer("EC_in", n_ec);
    ca3 = AddLayer("CA3", 12);
    ca1 = AddLayer("CA1", 10);
    ecout = AddLayer("EC_out", n_ec);
    in->layer_type = Layer::INPUT;
    // EC layers in two slots, as the wizard makes them
    for (Layer* l : {ecin, ecout}) {
      // Two groups of n_ec / 2 units each, so 8 gives 4 + 4. An odd n_ec would leave EC_in one
      // unit short of Input, which it receives from one-to-one.
      l->SetLayerUnitGeom(n_ec / 2, 1);
      l->SetNUnitGroups(2);
    }
    ecin_sp = NewSpec<ECinLayerSpec>();
    ecout_sp = NewSpec<ECoutLayerSpec>();
    ca3_sp = NewSpec<CA3LayerSpec>();
    ca1_sp = NewSpec<CA1LayerSpec>();
    ecin->SetLayerSpec(ecin_sp);
    ecout->SetLayerSpec(ecout_sp);
    ca3->SetLayerSpec(ca3_sp);
    ca1->SetLayerSpec(ca1_sp);
    UsePrjnSpec<OneToOnePrjnSpec>(AddLPrjn(ecin, in));
    AddLPrjn(ca3, ecin);
    // This projection and the one from CA3 are kept, because the phase test reads their scales to
    // see which of the two drives CA1.
    ca1_ecin = AddLPrjn(ca1, ecin);
    ca1_ca3 = AddLPrjn(ca1, ca3);
    LeabraPrjn* out_ca1 = AddLPrjn(ecout, ca1);
    // EC_out finds the EC_in it copies through a projection that carries nothing
    LeabraPrjn* out_in = AddLPrjn(ecout, ecin);
    UsePrjnSpec<OneToOnePrjnSpec>(out_in);
    auto* quiet_cs = NewSpec<LeabraConSpec>();
    // A relative scale of 0 removes the projection's input to EC_out, and a learning rate of 0
    // keeps its weights fixed.
    quiet_cs->wt_scale.rel = 0.0f;
    quiet_cs->lrate = 0.0f;
    EXPECT_TRUE(out_in->SetConSpec(quiet_cs));
    enc_cs = NewSpec<HippoEncoderConSpec>();
    // One spec object serves both halves of the auto-encoder, EC_in to CA1 and CA1 to EC_out, so a
    // test that changes enc_cs changes the two together.
    EXPECT_TRUE(ca1_ecin->SetConSpec(enc_cs));
    EXPECT_TRUE(out_ca1->SetConSpec(enc_cs));
    net->learn_rule = LeabraNetwork::LEABRA_CHL;
    net->ct_time.use = false;
    net->cycle_max = 40;
    // Being above cycle_max, the minimum keeps settling from stopping early, so a phase runs its
    // full 40 cycles and a cycle number means the same in each trial.
    net->min_cycles = 50;
    net->UpdateAfterEdit();
  }
  // The effective scale of one projection as a single receiving unit sees it; 0 means the
  // projection is switched off at that moment. Needs a built network, since it reads the unit's
  // connection group through recv_idx.
  static float Scale(Layer* lay, LeabraPrjn* p, int unit = 0) {
    return static_cast<LeabraRecvCons*>(lay->units.Leaf(unit)->recv.FastEl(p->recv_idx))->scale_eff;
  }
  void Input(int k) {
    std::vector<float> x(in->units.leaves, 0.0f);
    // Two active units three apart, wrapping round the layer: with 8 units, k = 6 turns on units 6
    // and 1.
    x[k % x.size()] = 1.0f;
    x[(k + 3) % x.size()] = 1.0f;
    // Clears the input state of the previous trial before the new pattern is set.
    in->Init_InputData(net);
    SetInput(in, x);
  }
  // the phases of a trial; per_cycle(phase_no, cycle) after every cycle
  template <class F> void Trial(int k, F&& per_cycle, bool update = true) {
    Input(k);
    RunLeabraTrial(net, per_cycle);
    // Weights change after both phases are over, so per_cycle sees the same weights throughout a
    // trial.
    if (update) net->Compute_Weights();
  }
  void Trial(int k) {
    Trial(k, [](int, int) {});
  }
};

}  // namespace

// The minus phase has two parts. Up to cycle 30 CA1 is driven by EC_in with CA3 off; after that
// CA3 is on, and EC_in is off in training but keeps a positive scale in testing. The plus phase
// returns to EC_in alone while EC_out is clamped from EC_in.
TEST(ThetaPhaseLayers, SwitchCA1InputsThroughThePhasesAndRecordTheAutoEncoderEnd) {
  for (Network::TrainMode mode : {Network::TRAIN, Network::TEST}) {
    ThetaNet f;
    f.BuildAll(3);
    f.net->train_mode = mode;
    f.net->no_plus_test = false;   // a test trial runs its plus phase too
    const int T = f.ecin_sp->auto_m_cycles;
    ASSERT_EQ(T, 30);
    // Filled by the callback at cycle T and compared after the trial, by which time act_nd has
    // moved on and act_mid must still hold the recorded values.
    std::vector<float> mid_ecin, mid_ca1, mid_ecout;
    auto snap = [](Layer* l) {
      std::vector<float> v;
      for (int i = 0; i < l->units.leaves; ++i) v.push_back(static_cast<LeabraUnit*>(l->units.Leaf(i))->act_nd);
      return v;
    };
    auto mids = [](Layer* l) {
      std::vector<float> v;
      for (int i = 0; i < l->units.leaves; ++i) v.push_back(static_cast<LeabraUnit*>(l->units.Leaf(i))->act_mid);
      return v;
    };
    int plus_checked = 0;
    f.Trial(0, [&](int phase_no, int c) {
      const float ca3 = ThetaNet::Scale(f.ca1, f.ca1_ca3), ecin = ThetaNet::Scale(f.ca1, f.ca1_ecin);
      if (phase_no == 0) {
        // Cycle T itself still belongs to the auto-encoder part; the switch shows from the next
        // cycle on.
        if (c <= T) {
          EXPECT_EQ(ca3, 0.0f) << "cycle " << c;
          EXPECT_GT(ecin, 0.0f) << "cycle " << c;
        } else {
          EXPECT_GT(ca3, 0.0f) << "cycle " << c;
          if (mode == Network::TRAIN) EXPECT_EQ(ecin, 0.0f) << "cycle " << c;
          else EXPECT_GT(ecin, 0.0f) << "cycle " << c;
        }
        if (c == T) {
          mid_ecin = snap(f.ecin);
          mid_ca1 = snap(f.ca1);
          mid_ecout = snap(f.ecout);
        }
      } else {
        EXPECT_EQ(ca3, 0.0f) << "plus cycle " << c;
        EXPECT_GT(ecin, 0.0f) << "plus cycle " << c;
        // The clamp strength follows the strongest EC_out activity of either part of the minus
        // phase plus a small margin, and does not fall below min_clamp. Products above 1 are cut
        // to 1.
        const float mult = std::max(f.ecout_sp->clamp.min_clamp,
                                    std::max(f.ecout->acts_m.max, f.ecout->acts_m2.max) + f.ecout_sp->clamp.plus);
        for (int i = 0; i < f.ecin->units.leaves; ++i) {
          const float want = std::min(1.0f, f.U(f.ecin, i)->act_eq * mult);
          EXPECT_FLOAT_EQ(f.U(f.ecout, i)->act, want) << "plus cycle " << c << " unit " << i;
        }
        ++plus_checked;
      }
    });
    // Guards against the plus-phase checks passing because they were never reached.
    EXPECT_EQ(plus_checked, 40);
    EXPECT_EQ(mids(f.ecin), mid_ecin);
    EXPECT_EQ(mids(f.ca1), mid_ca1);
    EXPECT_EQ(mids(f.ecout), mid_ecout);
    float mx = 0.0f;
    for (float v : mid_ecin) mx = std::max(mx, v);
    EXPECT_GT(mx, 0.3f) << "EC_in must carry the input by the end of the auto-encoder part";
    // acts_m2 holds the layer statistics of the auto-encoder end, so its maximum must equal the
    // largest recorded unit value.
    EXPECT_FLOAT_EQ(f.ecin->acts_m2.max, mx);
  }
}

TEST(ThetaPhaseLayers, AutoEncoderStatsCountErrorsAgainstK) {
  ThetaNet f;
  f.BuildAll();
  // Normalised error is wrong / k, with k doubled when both kinds of error count: 3 wrong units
  // give 3 / 8 = 0.375, or 3 / 4 = 0.75 with on_errs alone. The set k thus fixes the numbers in
  // the table.
  f.ecout->kwta.k = 4;
  struct Case {
    int wrong;
    bool on, off;
    float norm_err;
  } cases[] = {{3, true, true, 0.375f}, {3, true, false, 0.75f}, {8, true, true, 1.0f}, {0, true, true, 0.0f}};
  for (const Case& c : cases) {
    f.net->on_errs = c.on;
    f.net->off_errs = c.off;
    for (int i = 0; i < f.ecout->units.leaves; ++i) {
      LeabraUnit* u = f.U(f.ecout, i);
      // the first `wrong` units were on at the auto-encoder end and are off now
      u->act_mid = i < c.wrong ? 0.9f : 0.1f;
      u->act_eq = 0.1f;
    }
    f.ecout_sp->Compute_AutoEncStats(f.ecout, f.net);
    EXPECT_FLOAT_EQ(f.ecout->GetUserData("enc_norm_err").toFloat(), c.norm_err) << c.wrong;
    // Each wrong unit adds (0.1 - 0.9) squared = 0.64 and the others add nothing, so three give
    // 1.92.
    EXPECT_NEAR(f.ecout->GetUserData("enc_sse").toFloat(), c.wrong * 0.64f, 1e-5f) << c.wrong;
    // act_dif2 is the current value less the recorded one, hence negative for a unit that has gone
    // off.
    EXPECT_FLOAT_EQ(f.U(f.ecout, 0)->act_dif2, c.wrong > 0 ? -0.8f : 0.0f);
  }
}

TEST(ThetaPhaseLayers, ClampFromECinScalesByTheMinusMaximaAndLeavesLesionedUnitsAlone) {
  // EC_out larger than EC_in: the units past EC_in's count are neither read nor written
  ThetaNet f(1, 6);
  // Two groups of 4 make 8 EC_out units against 6 in EC_in, so units 6 and 7 have no partner to
  // copy.
  f.ecout->SetLayerUnitGeom(4, 1);
  f.BuildAll();
  for (int i = 0; i < 6; ++i) f.U(f.ecin, i)->act_eq = i == 1 ? 0.5f : 1.0f;
  f.ecout->acts_m.max = 0.6f;
  f.ecout->acts_m2.max = 0.7f;
  f.ecout_sp->clamp.plus = 0.01f;
  f.ecout_sp->clamp.min_clamp = 0.5f;
  f.U(f.ecout, 3)->Lesion();
  // A marker value that the clamp would not produce, so an untouched unit can be told from a
  // written one.
  for (int i = 0; i < 8; ++i) f.U(f.ecout, i)->act = f.U(f.ecout, i)->act_eq = 0.123f;
  f.ecout_sp->ClampFromECin(f.ecout, f.net);
  // The larger maximum, 0.7, plus 0.01 gives 0.71, which is above min_clamp. Unit 1 has a source
  // of 0.5 and so gets 0.355.
  EXPECT_FLOAT_EQ(f.U(f.ecout, 0)->act, 0.71f);
  EXPECT_FLOAT_EQ(f.U(f.ecout, 0)->act_lrn, 0.71f);
  EXPECT_FLOAT_EQ(f.U(f.ecout, 1)->act_eq, 0.355f);
  EXPECT_FLOAT_EQ(f.U(f.ecout, 3)->act, 0.123f) << "a lesioned unit is not written";
  EXPECT_FLOAT_EQ(f.U(f.ecout, 6)->act, 0.123f);
  EXPECT_FLOAT_EQ(f.U(f.ecout, 7)->act_eq, 0.123f);
}

TEST(ThetaPhaseLayers, ConfigChecksRepairTimingAndGeometryAndFailUntilRebuilt) {
  ThetaNet f;
  f.net->learn_rule = LeabraNetwork::CTLEABRA_XCAL;
  f.net->ct_time.use = true;
  f.net->min_cycles = 10;
  f.net->UpdateAfterEdit();
  f.BuildAll();
  // Changed after the build, so EC_out's units no longer fit its geometry. The check can repair
  // the geometry but not the units, which is why it keeps failing until Build has run.
  f.ecout->SetLayerUnitGeom(2, 1);
  EXPECT_FALSE(f.ecout_sp->CheckConfig_Layer(f.ecout, true)) << "a repaired geometry is not a success";
  EXPECT_EQ(f.ecout->un_geom.x, f.ecin->un_geom.x);
  EXPECT_EQ(f.ecout->un_geom.y, f.ecin->un_geom.y);
  EXPECT_EQ(f.net->min_cycles, 50);
  EXPECT_EQ(f.net->ct_time.minus, 50);
  f.net->Build();
  EXPECT_TRUE(f.ecout_sp->CheckConfig_Layer(f.ecout, true));

  // CA1 without its partners fails and names the missing one
  ThetaNet g;
  // Rewires the CA3 projection to start at Input, so CA1 still has a projection in that place but
  // no CA3 behind it.
  g.ca1_ca3->from = g.in;
  g.ca1_ca3->UpdateAfterEdit();
  g.BuildAll();
  EXPECT_FALSE(g.ca1_sp->CheckConfig_Layer(g.ca1, true));
  // The same circuit left as built, to show that the failure above comes from the rewiring.
  ThetaNet h;
  h.BuildAll();
  EXPECT_TRUE(h.ca1_sp->CheckConfig_Layer(h.ca1, true));
}

TEST(HippoConSpecs, EncoderLearnsPlusAgainstActMid) {
  ThetaNet f;
  f.BuildAll();
  LeabraUnit* su = f.U(f.ca1, 0);
  auto* sg = VariantNet::SendGp(f.ca1, 0);
  ASSERT_EQ(sg->GetConSpec(), f.enc_cs);
  // Must lie above savg_cor.thresh, or the sending layer counts as inactive and no weight change
  // is computed.
  f.ca1->acts_p.avg = 0.2f;
  LeabraUnit* ru = static_cast<LeabraUnit*>(sg->Un(0, f.net));
  const float lwt = sg->OwnCn(0, LeabraConSpec::LWT);
  // The stored LWT weight is turned into its linear form, because the soft bounding and the
  // Hebbian term below work on linear weights.
  const float lin = f.enc_cs->LinFmSigWt(lwt);
  const float lr = f.enc_cs->cur_lrate;
  struct Case {
    float s_p, s_mid, r_p, r_mid;
  } cases[] = {{0.9f, 0.9f, 0.8f, 0.8f}, {0.9f, 0.2f, 0.8f, 0.1f}, {0.1f, 0.7f, 0.95f, 0.3f}};
  // Row one has equal plus and mid values, so its error term is 0 and the Hebbian part is left.
  // Row two gives 0.72 - 0.02 = 0.70 and row three 0.095 - 0.21 = -0.115, which covers both signs
  // of the soft bounding.
  for (const Case& c : cases) {
    su->act_p = c.s_p;
    su->act_mid = c.s_mid;
    // With act_m at 0, a rule that used the minus phase would find an error of s_p * r_p and miss
    // the expected value.
    su->act_m = 0.0f;   // the minus phase plays no part
    ru->act_p = c.r_p;
    ru->act_mid = c.r_mid;
    ru->act_m = 0.0f;
    sg->OwnCn(0, LeabraConSpec::DWT) = 0.0f;
    // The spec must give the same result whichever rule it is set to, since plus against act_mid
    // replaces the usual error term in each of them.
    for (LeabraConSpec::LearnRule rule : {LeabraConSpec::LEABRA_CHL, LeabraConSpec::CTLEABRA_XCAL,
                                          LeabraConSpec::CTLEABRA_CAL}) {
      // Weight changes add up in DWT, so it is cleared before each rule.
      sg->OwnCn(0, LeabraConSpec::DWT) = 0.0f;
      f.enc_cs->learn_rule = rule;
      f.enc_cs->Compute_Leabra_dWt(sg, su, f.net);
      float err = c.s_p * c.r_p - c.s_mid * c.r_mid;
      // Soft bounding: an increase shrinks as the linear weight nears 1 and a decrease as it nears
      // 0.
      if (f.enc_cs->lmix.err_sb) err *= err > 0.0f ? 1.0f - lin : lin;
      // Hebbian term: an active sender pulls the weight towards savg_cor and an inactive one
      // towards 0, both in proportion to the receiver's plus activation.
      const float heb = c.r_p * (c.s_p * (sg->savg_cor - lin) - (1.0f - c.s_p) * lin);
      EXPECT_NEAR(sg->OwnCn(0, LeabraConSpec::DWT), lr * (f.enc_cs->lmix.hebb * heb + f.enc_cs->lmix.err * err), 1e-6f)
          << "rule " << rule << " s_mid " << c.s_mid;
    }
  }
  // a sending layer below the activity threshold changes nothing
  f.ca1->acts_p.avg = f.enc_cs->savg_cor.thresh * 0.5f;
  sg->OwnCn(0, LeabraConSpec::DWT) = 0.0f;
  f.enc_cs->Compute_dWt_LeabraCHL(sg, su, f.net);
  EXPECT_EQ(sg->OwnCn(0, LeabraConSpec::DWT), 0.0f);
  // the encoder's defaults survive a Defaults
  f.enc_cs->lmix.hebb = 0.3f;
  f.enc_cs->Defaults();
  EXPECT_FLOAT_EQ(f.enc_cs->lmix.hebb, 0.005f);
  EXPECT_FLOAT_EQ(f.enc_cs->wt_sig.gain, 6.0f);
  EXPECT_FLOAT_EQ(f.enc_cs->savg_cor.cor, 1.0f);
}

TEST(HippoConSpecs, XCalCHLIsChlWhenOnAndPlainLeabraWhenOff) {
  auto train = [](bool use_xcalchl, bool use_chl, LeabraNetwork::LearnRule rule) {
    VariantNet f;
    if (use_xcalchl) {
      XCalCHLConSpec* cs = f.UseConSpec<XCalCHLConSpec>(f.out_hid);
      cs->use_chl = use_chl;
    }
    f.net->learn_rule = rule;
    f.net->UpdateAfterEdit();
    f.BuildAll(5);
    f.Train(6);
    return f.Values();
  };
  // The comparisons are exact, so with use_chl off the spec must follow the plain one through all
  // six trials without a rounding difference.
  EXPECT_EQ(train(true, false, LeabraNetwork::CTLEABRA_XCAL), train(false, false, LeabraNetwork::CTLEABRA_XCAL));
  EXPECT_NE(train(true, true, LeabraNetwork::CTLEABRA_XCAL), train(false, false, LeabraNetwork::CTLEABRA_XCAL));
  // with use_chl the projection learns as it does in a network that runs CHL
  VariantNet a, b;
  // use_chl is not set here, so the match with CHL below also requires it to be on by default.
  auto* cs = a.UseConSpec<XCalCHLConSpec>(a.out_hid);
  a.BuildAll(5);
  b.BuildAll(5);
  for (int i = 0; i < a.hid->units.leaves; ++i) {
    // Both networks get identical unit states, so a difference in DWT can come from the con specs
    // alone.
    for (VariantNet* f : {&a, &b}) {
      LeabraUnit* su = f->U(f->hid, i);
      su->act_p = 0.2f + 0.1f * i;
      su->act_m = 0.1f * i;
      su->avg_s = 0.6f;
      su->avg_m = 0.3f;
      for (int k = 0; k < f->out->units.leaves; ++k) {
        LeabraUnit* ru = f->U(f->out, k);
        ru->act_p = 0.9f - 0.2f * k;
        ru->act_m = 0.1f * k;
      }
    }
    a.hid->acts_p.avg = b.hid->acts_p.avg = 0.3f;
    auto* sa = VariantNet::SendGp(a.hid, i);
    auto* sb = VariantNet::SendGp(b.hid, i);
    // The spec is set to a rule other than CHL on purpose: use_chl has to win over learn_rule.
    cs->learn_rule = LeabraConSpec::CTLEABRA_CAL;
    cs->Compute_Leabra_dWt(sa, a.U(a.hid, i), a.net);
    LeabraConSpec* plain = LeabraFixture::ConSpecOf(b.out_hid);
    plain->learn_rule = LeabraConSpec::LEABRA_CHL;
    plain->Compute_Leabra_dWt(sb, b.U(b.hid, i), b.net);
    for (int c = 0; c < sa->size; ++c) EXPECT_EQ(sa->OwnCn(c, LeabraConSpec::DWT), sb->OwnCn(c, LeabraConSpec::DWT));
  }
}

TEST(ThetaPhaseLayers, TrainedCircuitBitIdenticalForOneAndFourThreads) {
  auto run = [](int n_threads) {
    ThetaNet f(n_threads);
    f.BuildAll(11);
    f.net->train_mode = Network::TRAIN;
    for (int t = 0; t < 8; ++t) f.Trial(t);
    std::vector<float> v;
    // Both runs build the same circuit with the same argument, so values are gathered in the same
    // order and the vectors can be compared element by element.
    for (int i = 1; i < f.net->units_flat.size; ++i) {
      Unit* u = f.net->units_flat.FastEl(i);
      v.push_back(static_cast<LeabraUnit*>(u)->act_mid);
      for (int g = 0; g < u->send.size; ++g)
        for (int c = 0; c < u->send.FastEl(g)->size; ++c) v.push_back(u->send.FastEl(g)->OwnCn(c, BaseCons::WT));
    }
    return v;
  };
  const std::vector<float> one = run(1);
  EXPECT_EQ(one, run(4));
}

namespace {

// the theta circuit with a subiculum reading EC_in and EC_out in one pair
struct SubicNet : ThetaNet {
  LeabraLayer* subic;
  SubiculumLayerSpec* subic_sp;
  LeabraConSpec* mod_cs;
  SubicNet() {
    subic = AddLayer("Subiculum", 12);
    subic_sp = NewSpec<SubiculumLayerSpec>();
    subic->SetLayerSpec(subic_sp);
    // EC_in first and EC_out second: the config check expects the projections in pairs of that
    // order.
    AddLPrjn(subic, ecin);
    AddLPrjn(subic, ecout);
    mod_cs = NewSpec<LeabraConSpec>();
    subic_sp->lrate_mod_con_spec.SetSpec(mod_cs);
  }
  // n_wrong EC_out units of slot 0 off where EC_in has them on
  void Mismatch(int n_wrong) {
    net->phase = LeabraNetwork::MINUS_PHASE;
    for (int i = 0; i < ecin->units.leaves; ++i) {
      // Even units are on in EC_in. Halving the index numbers them 0, 1, 2, 3, and the first
      // n_wrong of these stay off in EC_out: with 3, units 0, 2 and 4 are wrong and 6 still
      // matches.
      const bool on = i % 2 == 0;
      U(ecin, i)->act_eq = on ? 1.0f : 0.0f;
      U(ecout, i)->act_eq = on && i / 2 >= n_wrong ? 1.0f : 0.0f;
    }
  }
};

}  // namespace

TEST(Subiculum, NoveltyAndLearningRateFromTheEcMismatch) {
  SubicNet f;
  f.BuildAll();
  f.net->on_errs = f.net->off_errs = true;
  // whole-layer inhibition on EC_in: k is EC_in's own k, doubled for both kinds of error
  f.ecin->kwta.k = 5;
  struct Case {
    int wrong;
    float norm_err, novelty, lrate;
  } cases[] = {{1, 0.1f, 0.5f, 0.505f}, {3, 0.3f, 1.0f, 1.0f}, {0, 0.0f, 0.0f, 0.01f}};
  // With k = 5 doubled to 10, one wrong unit gives 0.1. Novelty is five times that, cut at 1: 0.1
  // becomes 0.5, and 0.3 becomes 1.5 and then 1. The rate runs from 0.01 to 1, so novelty 0.5
  // gives 0.01 + 0.5 * 0.99 = 0.505.
  for (const Case& c : cases) {
    f.Mismatch(c.wrong);
    f.subic_sp->Compute_ECNovelty(f.subic, f.net);
    EXPECT_FLOAT_EQ(f.subic->norm_err, c.norm_err) << c.wrong;
    EXPECT_FLOAT_EQ(f.subic->GetUserData("novelty").toFloat(), c.novelty) << c.wrong;
    EXPECT_FLOAT_EQ(f.subic->GetUserData("lrate").toFloat(), c.lrate) << c.wrong;
    EXPECT_FLOAT_EQ(f.U(f.subic, 0)->act_eq, c.novelty) << "the novelty is the layer's clamped value";
  }
  // EC layers that expect nothing active: a mismatch is fully novel, none is familiar
  f.ecin->kwta.k = 0;
  f.Mismatch(1);
  f.subic_sp->Compute_ECNovelty(f.subic, f.net);
  EXPECT_FLOAT_EQ(f.subic->norm_err, 1.0f);
  f.Mismatch(0);
  f.subic_sp->Compute_ECNovelty(f.subic, f.net);
  EXPECT_FLOAT_EQ(f.subic->norm_err, 0.0f);
  // per-slot inhibition: each slot's k counts
  f.ecin_sp->inhib_group = LeabraLayerSpec::UNIT_GROUPS;
  // The layer's own k is still 0, so 0.1 can come from the groups alone: (1 + 4) * 2 = 10 and 1 /
  // 10.
  f.ecin->UnGpData(0)->kwta.k = 1;
  f.ecin->UnGpData(1)->kwta.k = 4;
  f.Mismatch(1);
  f.subic_sp->Compute_ECNovelty(f.subic, f.net);
  EXPECT_FLOAT_EQ(f.subic->norm_err, 0.1f);
}

TEST(Subiculum, PlusPhaseSetsTheLearningRateOfTheSpecAndItsChildren) {
  SubicNet f;
  // the modulated spec inherits its schedule from a parent: the setting must not be undone
  auto* parent = f.NewSpec<LeabraConSpec>();
  f.mod_cs = dynamic_cast<LeabraConSpec*>(parent->FindMakeChild("Mod", LeabraConSpec::StatTypeDef()));
  ASSERT_NE(f.mod_cs, nullptr);
  f.subic_sp->lrate_mod_con_spec.SetSpec(f.mod_cs);
  auto* kid = dynamic_cast<LeabraConSpec*>(f.mod_cs->FindMakeChild("Kid", LeabraConSpec::StatTypeDef()));
  ASSERT_NE(kid, nullptr);
  f.BuildAll();
  f.net->on_errs = f.net->off_errs = true;
  f.ecin->kwta.k = 5;
  f.Mismatch(1);
  // Set after Mismatch, which puts the network in the minus phase.
  f.net->phase = LeabraNetwork::PLUS_PHASE;
  // in the plus phase EC_out's minus-phase state is compared
  for (int i = 0; i < f.ecout->units.leaves; ++i) f.U(f.ecout, i)->act_m = f.U(f.ecout, i)->act_eq;
  f.subic_sp->Compute_SetLrate(f.subic, f.net);
  // The rate is written to the modulated spec and handed down to its child, not up: the parent
  // keeps 1.
  EXPECT_FLOAT_EQ(parent->lrate_sched.default_val, 1.0f);
  for (LeabraConSpec* cs : {f.mod_cs, kid}) {
    EXPECT_FLOAT_EQ(cs->lrate_sched.default_val, 0.505f) << cs->name;
    EXPECT_FLOAT_EQ(cs->cur_lrate, cs->lrate * 0.505f) << cs->name;
  }
}

TEST(Subiculum, ConfigCheckWantsMatchedEcPairsAndAModulatedSpec) {
  {
    SubicNet f;
    f.BuildAll();
    // A leftover schedule entry is no failure: the check empties the schedule, says so and still
    // returns true.
    f.mod_cs->lrate_sched.New(1);
    taMsgCapture cap;
    EXPECT_TRUE(f.subic_sp->CheckConfig_Layer(f.subic, false));
    EXPECT_TRUE(cap.Contains("configuring lrate_sched on lrate_mod_con_spec to be empty:"));
    EXPECT_EQ(f.mod_cs->lrate_sched.size, 0);
  }
  {
    // a schedule the modulated spec inherits from its parent is emptied on the spec itself,
    // and stays empty: the next check has nothing to say
    SubicNet f;
    auto* parent = f.NewSpec<LeabraConSpec>();
    f.mod_cs = dynamic_cast<LeabraConSpec*>(parent->FindMakeChild("Mod", LeabraConSpec::StatTypeDef()));
    ASSERT_NE(f.mod_cs, nullptr);
    f.subic_sp->lrate_mod_con_spec.SetSpec(f.mod_cs);
    parent->lrate_sched.New(1);
    // Passes the new schedule entry on to the child, which the assertion below confirms before the
    // check runs.
    parent->UpdateAfterEdit();
    ASSERT_EQ(f.mod_cs->lrate_sched.size, 1);
    f.BuildAll();
    taMsgCapture cap;
    EXPECT_TRUE(f.subic_sp->CheckConfig_Layer(f.subic, false));
    EXPECT_EQ(f.mod_cs->lrate_sched.size, 0);
    EXPECT_EQ(parent->lrate_sched.size, 1) << "the parent's own schedule is left alone";
    // Drops the messages of the first check, so the warning count covers the second one alone.
    cap.Clear();
    EXPECT_TRUE(f.subic_sp->CheckConfig_Layer(f.subic, false));
    EXPECT_EQ(cap.warnings(), 0) << cap.Last();
  }
  struct Case {
    const char* msg;
    std::function<void(SubicNet&)> spoil;
  } cases[] = {
      {"must receive from at least 2 other layers", [](SubicNet& f) { f.subic->projections.RemoveIdx(1); }},
      {"must receive from an even number of other layers", [](SubicNet& f) { f.AddLPrjn(f.subic, f.ca3); }},
      {"should have been ECin, instead was:", [](SubicNet& f) {
         f.subic->projections.FastEl(0)->from = f.ca3;
       }},
      {"should have been ECout, instead was:", [](SubicNet& f) {
         f.subic->projections.FastEl(1)->from = f.ca1;
       }},
      {"lrate_mod_con_spec is NULL", [](SubicNet& f) { f.subic_sp->lrate_mod_con_spec.SetSpec(nullptr); }},
  };
  for (const Case& c : cases) {
    SubicNet f;
    // Spoiled before the build, so the network is built with the fault already in place.
    c.spoil(f);
    f.BuildAll();
    taMsgCapture cap;
    EXPECT_FALSE(f.subic_sp->CheckConfig_Layer(f.subic, false)) << c.msg;
    EXPECT_TRUE(cap.Contains(c.msg)) << c.msg << " / " << cap.Last();
  }
}

TEST(ThetaPhaseLayers, SavedCircuitReopensWithItsSpecsAndTheOlderTypeNameLoads) {
  std::ostringstream os;
  {
    SubicNet f;
    f.ca1_sp->recall_decay = 0.6f;
    f.ca1_sp->use_test_mode = false;
    f.subic_sp->novelty.max_norm_err = 0.4f;
    // Recomputes nov_rescale from the changed maximum, 1 / 0.4 = 2.5, the value expected again
    // after loading.
    f.subic_sp->novelty.UpdateAfterEdit();
    f.NewSpec<ThetaPhaseLayerSpec>()->SetName("OldHippo");
    f.BuildAll();
    ASSERT_TRUE(DumpFile::Save(os, f.net));
  }
  // a file of the older generation names the base type by its former name
  std::string text = os.str();
  // Replaces each occurrence of the 19-character name. Searching on from the same position still
  // ends, because the new name does not contain the old one.
  for (size_t at = text.find("ThetaPhaseLayerSpec"); at != std::string::npos; at = text.find("ThetaPhaseLayerSpec", at))
    text.replace(at, 19, "HippoQuadLayerSpec");
  LeabraFixture g;
  taMsgCapture cap;
  ASSERT_TRUE(DumpFile::LoadText(text, g.net));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  // The loaded network is built before its layers and specs are looked up.
  g.net->Build();
  auto spec_of = [&](const char* nm) {
    auto* l = dynamic_cast<LeabraLayer*>(g.net->FindLayer(nm));
    return l ? l->GetLeabraLayerSpec() : nullptr;
  };
  auto* ca1 = dynamic_cast<CA1LayerSpec*>(spec_of("CA1"));
  ASSERT_NE(ca1, nullptr);
  EXPECT_FLOAT_EQ(ca1->recall_decay, 0.6f);
  EXPECT_FALSE(ca1->use_test_mode);
  EXPECT_TRUE(dynamic_cast<ECinLayerSpec*>(spec_of("EC_in")));
  EXPECT_TRUE(dynamic_cast<ECoutLayerSpec*>(spec_of("EC_out")));
  EXPECT_TRUE(dynamic_cast<CA3LayerSpec*>(spec_of("CA3")));
  auto* subic = dynamic_cast<SubiculumLayerSpec*>(spec_of("Subiculum"));
  ASSERT_NE(subic, nullptr);
  EXPECT_FLOAT_EQ(subic->novelty.nov_rescale, 2.5f) << "derived at load";
  ASSERT_NE(subic->lrate_mod_con_spec.SPtr(), nullptr);
  BaseSpec* old = g.net->specs.FindSpecName("OldHippo");
  ASSERT_NE(old, nullptr);
  // Compares the type itself and not just a cast, so the older name must lead to the base type
  // exactly.
  EXPECT_EQ(old->GetTypeDef(), ThetaPhaseLayerSpec::StatTypeDef());
}

// Scripts can pass null for any object argument: every step of the hippocampal layer specs
// refuses it with an error instead of dereferencing it.
TEST(ThetaPhaseLayers, ScriptCallsWithNullObjectsAreRefused) {
  SubicNet f;
  // Restricts the calls to methods declared by these four types; those inherited from other
  // classes are passed over.
  std::set<const TypeDef*> ours = {ThetaPhaseLayerSpec::StatTypeDef(), ECoutLayerSpec::StatTypeDef(),
                                   CA1LayerSpec::StatTypeDef(), SubiculumLayerSpec::StatTypeDef()};
  for (BaseSpec* spec : {static_cast<BaseSpec*>(f.ecout_sp), static_cast<BaseSpec*>(f.ca1_sp),
                         static_cast<BaseSpec*>(f.subic_sp)}) {
    int n = 0;
    for (MethodDef* md : spec->GetTypeDef()->methods()) {
      if (!ours.count(md->owner_type)) continue;
      std::vector<Variant> args;
      // Pointer arguments become null and the rest become 0, so the calls can be put together from
      // the type information alone.
      for (TypeDef* at : md->arg_types) args.push_back(at->IsPointer() ? Variant((taBase*)nullptr) : Variant(0));
      taMsgCapture cap;
      md->Call(spec, args);
      EXPECT_GT(cap.errors(), 0) << spec->GetTypeDef()->name << "::" << md->name;
      ++n;
    }
    // Makes sure the filter above left something to call, as an empty loop would pass unnoticed.
    EXPECT_GE(n, 2) << spec->GetTypeDef()->name;
  }
  // a group index outside EC_in's groups is refused too, not read from another layer's units
  f.BuildAll();
  // EC_in has groups 0 and 1, so 2 is the first index past the end and -3 lies before the start.
  // Both must give one error and a result of 0.
  for (int g : {-3, 2}) {
    taMsgCapture cap;
    EXPECT_EQ(f.subic_sp->Compute_ECNormErr_ugp(f.ecin, f.ecout, Layer::ACC_GP, g, f.net), 0.0f) << g;
    EXPECT_EQ(cap.errors(), 1) << g;
  }
}

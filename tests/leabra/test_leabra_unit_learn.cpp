// The Leabra unit's slower processes and learning hooks: adaptation, depression, the delay
// buffer, dopamine modulation and the settling measure; activation averages, the weight
// passes and their exclusions; the error statistics; context sends; the network's averaging
// state and continuous learning trigger; and weights bit-identical for any thread count.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "LeabraBiasSpec.h"
#include "SchedItem.h"
#include "LeabraLayerSpec.h"
#include "LeabraSendCons.h"
#include "LeabraTICtxtConSpec.h"
#include "float_CircBuffer.h"
#include "leabra_fixture.h"

namespace {

// Two units in one layer with no projections, so nothing but the test itself drives them. Tests
// write fields of u directly and then call one step of us; a changed parameter gets its repairs
// and derived values only if the test also calls UpdateAfterEdit.
struct OneLayer : LeabraFixture {
  LeabraLayer* lay;
  LeabraUnitSpec* us;
  LeabraUnit* u;
  OneLayer() {
    lay = AddLayer("l", 2);
    BuildAll();
    us = LeabraUnitSpec::FromSpec(lay->GetUnitSpec());
    u = U(lay, 0);
  }
};

}  // namespace

// One step is due at the last cycle of each interval of 10, so at ct_cycle 9 and 19. The first
// falls before the delay of 10 and may only recover; the second falls after it and depletes,
// because the unit is fully active.
TEST(LeabraUnitLearn, DepressionRecoversBeforeTheDelayAndDepletesAfter) {
  OneLayer f;
  f.us->depress.on = true;
  f.us->depress.delay = 10;
  f.us->depress.interval = 10;
  f.us->UpdateAfterEdit();
  f.u->act = 1.0f;
  f.u->spk_amp = 0.5f;
  std::vector<float> amp;
  // amp[c] holds the amplitude after the step of cycle c, so a change made at cycle 9 first shows
  // in amp[9].
  for (int c = 0; c < 20; ++c) {
    f.net->ct_cycle = c;
    f.us->Compute_Depress_Cycle(f.u, f.net);
    amp.push_back(f.u->spk_amp);
  }
  // Exact equality is meant: between steps the amplitude must not be touched at all, not merely
  // stay close.
  for (int c = 0; c < 9; ++c) EXPECT_EQ(amp[c], 0.5f) << c;
  EXPECT_GT(amp[9], 0.5f);   // the one recovery step
  for (int c = 10; c < 19; ++c) EXPECT_EQ(amp[c], amp[9]) << c;
  EXPECT_LT(amp[19], amp[9]);   // the first depletion
  // Switching depression off does not freeze the last amplitude; the next call puts it back to
  // max_amp, so a depleted unit sends at full strength again.
  f.us->depress.on = false;
  f.us->Compute_Depress_Cycle(f.u, f.net);
  EXPECT_EQ(f.u->spk_amp, f.us->depress.max_amp);
}

TEST(LeabraUnitLearn, AdaptationByCycleSpikeAndTrial) {
  OneLayer f;
  f.us->adapt.on = true;
  f.u->act = 0.5f;
  f.u->adapt = 0.0f;
  f.net->ct_cycle = 3;   // not a multiple of interval 10: no spike term
  f.us->Compute_SelfReg_Cycle(f.u, f.net);
  // The continuous term alone, scaled by both adapt.dt and dt.integ. It is reused further down,
  // where the spike term is added to it.
  const float cyc = (-0.5f * f.us->adapt.vm_gain) * f.us->adapt.dt * f.us->dt.integ;
  EXPECT_FLOAT_EQ(f.u->adapt, cyc);
  // trial-level adaptation skips the cycle update but now does update per trial
  f.us->adapt.trials = true;
  // With trials set, the cycle step must leave adapt exactly as it was, or a unit would adapt
  // twice, once per cycle and once per trial.
  f.u->adapt = 0.0f;
  f.us->Compute_SelfReg_Cycle(f.u, f.net);
  EXPECT_EQ(f.u->adapt, 0.0f);
  f.u->act_eq = 0.5f;
  // Trial 0 counts as a multiple of the interval, so the spike term 0.5 * spike_gain is included
  // here, unlike at ct_cycle 3 above. The trial form also leaves out dt.integ.
  f.net->trial = 0;
  f.us->Compute_SelfReg_Trial(f.u, f.net);
  EXPECT_FLOAT_EQ(f.u->adapt, (-0.5f * f.us->adapt.vm_gain) * f.us->adapt.dt + 0.5f * f.us->adapt.spike_gain);
  // a spiking unit gains exactly spike_gain on top of the continuous term in the cycle it fires
  f.us->act_fun = LeabraUnitSpec::SPIKE;
  f.u->adapt = 0.0f;
  f.u->v_m = 0.6f;
  f.u->act = 1.0f;
  f.us->Compute_ActAdapt_Cycle_spike(f.u, f.net);
  // Compute_dAdapt is given the adaptation before the step, which is 0. Only this continuous part
  // is scaled by dt.integ; spike_gain is added whole in the next expectation.
  const float cont = f.us->adapt.Compute_dAdapt(0.6f, f.us->e_rev.l, 0.0f) * f.us->dt.integ;
  EXPECT_FLOAT_EQ(f.u->adapt, cont + f.us->adapt.spike_gain);
  // Switched off, the step clears adapt instead of leaving the old value to go on acting on the
  // unit.
  f.us->adapt.on = false;
  f.us->Compute_ActAdapt_Cycle_spike(f.u, f.net);
  EXPECT_EQ(f.u->adapt, 0.0f);
  // intervals of 0 set without an edit divide nothing: every step counts
  f.us->act_fun = LeabraUnitSpec::NOISY_XX1;
  f.us->adapt.on = true;
  f.us->adapt.trials = false;
  // UpdateAfterEdit would raise the interval to 1, so it is left out on purpose: the steps
  // themselves have to guard their modulus against 0.
  f.us->adapt.interval = 0;
  f.us->depress.on = true;
  f.us->depress.interval = 0;
  f.u->adapt = 0.0f;
  f.u->act = 0.5f;
  f.us->Compute_SelfReg_Cycle(f.u, f.net);
  // ct_cycle is still 3, which gave no spike term with interval 10. With interval 0 every cycle
  // counts, so the result is the earlier cyc plus 0.5 * spike_gain.
  EXPECT_FLOAT_EQ(f.u->adapt, cyc + 0.5f * f.us->adapt.spike_gain);
  f.us->Compute_Depress_Trial(f.u, f.net);
  // Only the upper bound is checked; the main point is that the call returns instead of dividing
  // by an interval of 0.
  EXPECT_LE(f.u->spk_amp, f.us->depress.max_amp);
}

TEST(LeabraUnitLearn, ModulationAndSettlingMeasure) {
  OneLayer f;
  f.net->phase = LeabraNetwork::PLUS_PHASE;
  f.u->dav = 0.0f;
  f.u->act_m = 0.5f;
  // Both conductances start away from zero, so the zeros expected next prove that neutral dopamine
  // clears them and does not just skip the unit.
  f.u->vcb.g_h = f.u->vcb.g_a = 0.3f;
  f.us->Compute_DaMod_PlusCont(f.u, f.net);
  EXPECT_EQ(f.u->vcb.g_h, 0.0f);
  EXPECT_EQ(f.u->vcb.g_a, 0.0f);
  f.u->dav = -0.4f;
  f.us->Compute_DaMod_PlusCont(f.u, f.net);
  // A dopamine dip drives g_a with its sign turned round: 0.4 * gain * act_m, where act_m is 0.5.
  // A negative dav therefore gives a positive conductance.
  EXPECT_FLOAT_EQ(f.u->vcb.g_a, 0.4f * f.us->da_mod.gain * 0.5f);
  // after the plus phase: act_p moves toward 1 for positive dopamine
  f.us->da_mod.on = true;
  f.us->da_mod.mod = DaModSpec::PLUS_POST;
  f.u->dav = 1.0f;
  f.u->act_p = 0.5f;
  f.us->Compute_DaMod_PlusPost(f.u, f.net);
  // The step closes a fraction m of the gap between act_p and 1. From 0.5 the gap is 0.5, hence
  // 0.5 + m * 0.5, which cannot pass 1 while m is at most 1.
  const float m = f.us->da_mod.gain * 0.5f;
  EXPECT_FLOAT_EQ(f.u->act_p, 0.5f + m * 0.5f);
  // INET_DA at exactly the layer's average uses the net current
  f.us->maxda.val = MaxDaSpec::INET_DA;
  // The threshold itself belongs to the net current side: at an average equal to lay_avg_thr the
  // result is the size of I_net, 0.2, times inet_scale. Just above it, the result is da, 0.05.
  f.lay->acts.avg = f.us->maxda.lay_avg_thr;
  f.u->I_net = -0.2f;
  f.u->da = 0.05f;
  EXPECT_FLOAT_EQ(f.us->Compute_MaxDa(f.u, f.net), 0.2f * f.us->maxda.inet_scale);
  f.lay->acts.avg = f.us->maxda.lay_avg_thr + 0.1f;
  EXPECT_FLOAT_EQ(f.us->Compute_MaxDa(f.u, f.net), 0.05f);
}

// The buffer holds at most 4 values, the newest included, and element 0 is the oldest. After step
// 6 it holds steps 3 to 6, so the value to send is that of step 3: 0.2 + 0.3 = 0.5.
TEST(LeabraUnitLearn, DelayBufferSendsTheActivationFromDelayStepsAgo) {
  LeabraFixture f;
  Layer* in = f.AddLayer("in", 1);
  Layer* out = f.AddLayer("out", 1);
  f.AddLPrjn(out, in);
  f.BuildAll();
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(in->GetUnitSpec());
  us->syn_delay.on = true;
  us->syn_delay.delay = 4;
  LeabraUnit* su = f.U(in, 0);
  // The delay was turned on after the build, so the buffer has to be asked for here before
  // anything is added to it.
  us->Init_ActBuff(su);
  ASSERT_NE(su->act_buf, nullptr);
  std::vector<float> sent;
  for (int c = 0; c < 7; ++c) {
    su->act = 0.2f + 0.1f * (float)c;
    su->act_buf->CircAddLimit(su->act, us->syn_delay.delay);
    sent.push_back(su->act_buf->CircSafeEl(0));
  }
  for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(sent[c], 0.2f) << c;   // not yet full: the first
  // From step 4 on each add pushes out the oldest value, so step c sends the value of step c - 3.
  for (int c = 4; c < 7; ++c) EXPECT_FLOAT_EQ(sent[c], 0.2f + 0.1f * (float)(c - 3)) << c;
  // Send_NetinDelta sends the oldest entry
  su->act_sent = 0.0f;
  // act is set to 0.9 without adding it to the buffer, and act_sent is 0. A send that used act
  // would give 0.9 * w * sc; the delayed one gives 0.5 * w * sc.
  su->act = 0.9f;
  // The scales must be computed before the send, since each delta is multiplied by the group's
  // scale_eff.
  f.net->Compute_NetinScale(-1.0f);
  f.net->Send_NetinDelta();
  const float w = static_cast<LeabraSendCons*>(su->send.FastEl(0))->OwnCn(0, BaseCons::WT);
  const float sc = static_cast<LeabraSendCons*>(su->send.FastEl(0))->scale_eff;
  EXPECT_NEAR(f.U(out, 0)->net_delta, sent[6] * w * sc, 1e-6f);
  // switched off, the buffer goes at the next initialisation
  us->syn_delay.on = false;
  // Init_Acts has to drop the buffer as well as reset values, or a unit whose delay is off would
  // keep one with old activations.
  f.net->Init_Acts();
  EXPECT_EQ(su->act_buf, nullptr);
}

TEST(LeabraUnitLearn, AveragesForTheRules) {
  OneLayer f;
  CtSRAvgVals& sv = f.lay->sravg_vals;
  f.u->act_lrn = 0.6f;
  f.u->act_nd = 0.2f;
  sv.state = CtSRAvgVals::SRAVG_SM;
  // The sums count the samples including the one about to be taken. The network normally advances
  // them; here they are set by hand, and a sum of 1 makes the new sample replace whatever average
  // was there.
  sv.m_sum = 1.0f;
  sv.s_sum = 1.0f;
  f.us->Compute_SRAvg(f.u, f.net, -1);
  EXPECT_FLOAT_EQ(f.u->avg_m, 0.6f);
  f.u->act_lrn = 0.0f;
  sv.m_sum = 2.0f;
  sv.s_sum = 2.0f;
  f.us->Compute_SRAvg(f.u, f.net, -1);
  // The second sample is 0, so the mean is (0.6 + 0) / 2 = 0.3. act_nd stays at 0.2 and does not
  // enter.
  EXPECT_FLOAT_EQ(f.u->avg_m, 0.3f);   // running mean
  EXPECT_FLOAT_EQ(f.u->avg_s, 0.3f);
  sv.state = CtSRAvgVals::NO_SRAVG;
  f.us->Compute_SRAvg(f.u, f.net, -1);
  EXPECT_FLOAT_EQ(f.u->avg_m, 0.3f);
  // a spiking unit's averages take act_lrn times eq_gain
  f.us->act_fun = LeabraUnitSpec::SPIKE;
  sv.state = CtSRAvgVals::SRAVG_M;
  // Going back to a sum of 1 drops the old mean of 0.3, so only the new sample shows in the
  // result.
  sv.m_sum = 1.0f;
  f.u->act_lrn = 0.05f;
  f.us->Compute_SRAvg(f.u, f.net, -1);
  EXPECT_FLOAT_EQ(f.u->avg_m, 0.05f * f.us->spike.eq_gain);
  f.us->act_fun = LeabraUnitSpec::NOISY_XX1;
  // the long-term average rises additively above opt_thresh.send, falls by l_dn_dt * kwta.pct
  f.u->avg_m = 0.5f;
  f.u->avg_l = 0.2f;
  f.us->Trial_Init_SRAvg(f.u, f.net);
  // The rise is additive, avg_m * l_up_dt, not a move toward avg_m. With an l_up_dt of 0.2 that is
  // 0.2 + 0.1 = 0.3.
  EXPECT_FLOAT_EQ(f.u->avg_l, 0.2f + 0.5f * f.us->act_avg.l_up_dt);
  f.u->avg_m = 0.05f;
  f.lay->kwta.pct = 0.25f;
  // Read after the rise, because the fall starts from that value. The fall does move toward avg_m,
  // and a kwta.pct of 0.25 slows it to a quarter of l_dn_dt.
  const float l = f.u->avg_l;
  f.us->Trial_Init_SRAvg(f.u, f.net);
  EXPECT_FLOAT_EQ(f.u->avg_l, l + (0.05f - l) * f.us->act_avg.l_dn_dt * 0.25f);
}

TEST(LeabraUnitLearn, WeightPassesAndTheirExclusions) {
  LeabraFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 2);
  f.AddLPrjn(out, in);
  f.BuildAll();
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(in->GetUnitSpec());
  LeabraBiasSpec* bs = dynamic_cast<LeabraBiasSpec*>(us->bias_spec.SPtr());
  ASSERT_NE(bs, nullptr);
  // With the threshold at 0 it cannot hold back a small bias change, which the expectations below
  // rely on.
  bs->dwt_thresh = 0.0f;
  // Gives every unit the same averages. The loop starts at 1 because entry 0 of units_flat is the
  // null unit, which stands for no real unit.
  auto set = [&](float s, float m) {
    for (int i = 1; i < f.net->units_flat.size; ++i) {
      LeabraUnit* u = static_cast<LeabraUnit*>(f.net->units_flat.FastEl(i));
      u->avg_s = s;
      u->avg_m = m;
      u->avg_l = 0.1f;
    }
  };
  // Lists, unit by unit, the sending weights and then the bias weight. Indexes into the list
  // depend on this order: 0 and 1 are the weights from the first input unit to the two output
  // units, and 2 is its bias.
  auto weights = [&]() {
    std::vector<float> w;
    for (int i = 1; i < f.net->units_flat.size; ++i) {
      Unit* u = f.net->units_flat.FastEl(i);
      for (int g = 0; g < u->send.size; ++g)
        for (int c = 0; c < u->send.FastEl(g)->size; ++c) w.push_back(u->send.FastEl(g)->OwnCn(c, BaseCons::WT));
      w.push_back(u->bias.OwnCn(0, BaseCons::WT));
    }
    return w;
  };
  const std::vector<float> w0 = weights();
  set(0.9f, 0.2f);
  // epoch 0 with averaging-only epochs: no change at all, bias included
  f.net->ct_time.n_avg_only_epcs = 1;
  f.net->Compute_dWt_FirstPlus();
  EXPECT_EQ(f.U(out, 0)->bias.OwnCn(0, BaseCons::DWT), 0.0f);
  // The unit's own weight update is called beside the network pass, because both ways in must
  // leave the weights alone.
  us->Compute_Weights(f.U(out, 0), f.net);
  f.net->Compute_Weights();
  EXPECT_EQ(weights(), w0);
  f.net->ct_time.n_avg_only_epcs = 0;
  f.net->Compute_dWt_FirstPlus();
  EXPECT_NE(f.U(out, 0)->bias.OwnCn(0, BaseCons::DWT), 0.0f);
  f.net->Compute_Weights();
  const std::vector<float> w1 = weights();
  EXPECT_NE(w1, w0);
  // the receiving layer lesioned: its incoming groups do not learn
  out->SetLayerFlag(Layer::LESIONED);
  f.net->Compute_dWt_FirstPlus();
  f.net->Compute_Weights();
  const std::vector<float> w2 = weights();
  // Stops after two entries because index 2 is the input unit's bias, which is free to learn while
  // the output layer is lesioned.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(w2[i], w1[i]) << i;   // in unit 0's sending weights
  out->ClearLayerFlag(Layer::LESIONED);
  // stable weights: swt and wt take lwt
  LeabraSendCons* sg = static_cast<LeabraSendCons*>(f.U(in, 0)->send.FastEl(0));
  // Only LWT is written, so finding 0.77 in both WT and SWT shows that the pass copies from it.
  sg->OwnCn(0, LeabraConSpec::LWT) = 0.77f;
  f.net->Compute_StableWeights();
  EXPECT_EQ(sg->OwnCn(0, BaseCons::WT), 0.77f);
  EXPECT_EQ(sg->OwnCn(0, LeabraConSpec::SWT), 0.77f);
}

TEST(LeabraUnitLearn, ErrorStatistics) {
  OneLayer f;
  // Starts as true so that the call must actively clear it for a unit that has no target.
  bool has = true;
  EXPECT_EQ(f.us->Compute_SSE(f.u, f.net, has), 0.0f);
  EXPECT_FALSE(has);
  // Starting at 9 tells a value written as 0 from one not written. A unit with no target clears
  // tp, fp and fn but leaves tn alone.
  float tp = 9, fp = 9, fn = 9, tn = 9;
  EXPECT_FALSE(f.us->Compute_PRerr(f.u, f.net, tp, fp, fn, tn));
  EXPECT_EQ(tp + fp + fn, 0.0f);
  EXPECT_EQ(tn, 9.0f);   // left as it was
  f.u->ext_flag = Unit::TARG;
  f.u->targ = 1.0f;
  f.u->act_m = 0.5f;
  f.u->act = 0.0f;   // the minus-phase activation counts, not act
  // The difference is 1 - 0.5 = 0.5, just equal to sse_tol, and counts in full as 0.25. Using act,
  // which is 0, would give 1.
  EXPECT_FLOAT_EQ(f.us->Compute_SSE(f.u, f.net, has), 0.25f);   // equal to the tolerance: an error
  EXPECT_TRUE(has);
  f.u->act_m = 0.75f;
  EXPECT_TRUE(f.us->Compute_PRerr(f.u, f.net, tp, fp, fn, tn));
  // A target of 1 splits the activation of 0.75 into a hit of 0.75 and a miss of 0.25, the part
  // that was not reached.
  EXPECT_FLOAT_EQ(tp, 0.75f);
  EXPECT_FLOAT_EQ(fn, 0.25f);
  EXPECT_FLOAT_EQ(tn, 0.0f);
  // The unit should be on but is only at 0.3. off_errs decides whether such a miss counts: 1 with
  // it, 0 without.
  f.u->act_m = 0.3f;
  f.net->off_errs = true;
  EXPECT_EQ(f.us->Compute_NormErr(f.u, f.net), 1.0f);
  f.net->off_errs = false;
  EXPECT_EQ(f.us->Compute_NormErr(f.u, f.net), 0.0f);
}

// Runs with one and with four threads, since the result must not depend on how the sending units
// are shared out.
TEST(LeabraUnitLearn, ContextSendsInFullAboveTheSendThreshold) {
  for (int n_threads : {1, 4}) {
    LeabraFixture f(n_threads);
    Layer* a = f.AddLayer("a", 3);
    Layer* b = f.AddLayer("b", 2);
    LeabraPrjn* p = f.AddLPrjn(b, a);
    LeabraTICtxtConSpec* cs = f.NewSpec<LeabraTICtxtConSpec>();
    // The context spec has to be in place before BuildAll, so that the connections are built under
    // it.
    ASSERT_TRUE(p->SetConSpec(cs));
    EXPECT_EQ(cs->wt_scale.rel, 3.0f);
    f.BuildAll();
    f.net->Compute_NetinScale(-1.0f);
    LeabraUnit* s0 = f.U(a, 0);
    s0->act_eq = 0.8f;
    f.U(a, 1)->act_eq = 0.05f;   // at or below opt_thresh.send: sends nothing
    f.U(a, 2)->act_eq = 0.0f;
    LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(a->GetUnitSpec());
    // The cast picks the overload that takes a network and an int, the form the thread runner
    // calls.
    UnitCallMeth m(static_cast<void (Unit::*)(Network*, int)>(&LeabraUnit::TI_Send_CtxtNetin));
    f.net->threads.Run(&m, 1.0f, false, false);
    LeabraUnit* r = f.U(b, 0);
    // Has to follow the threaded send: net_ctxt is complete only once the Post step has run.
    us->TI_Send_CtxtNetin_Post(r, f.net);
    LeabraSendCons* sg = static_cast<LeabraSendCons*>(s0->send.FastEl(0));
    // Only the first unit contributes. Had the unit at 0.05 also sent, the sum would be off by far
    // more than the tolerance.
    EXPECT_NEAR(r->net_ctxt, 0.8f * sg->scale_eff * sg->OwnCn(0, BaseCons::WT), 1e-6f) << n_threads;
    us->TI_Compute_CtxtAct(r, f.net);
    EXPECT_EQ(r->act_ctxt, r->net_ctxt);
    // context projections add nothing to the ordinary net input
    EXPECT_EQ(cs->Compute_Netin(r->recv.FastEl(0), r, f.net), 0.0f);
  }
}

TEST(LeabraUnitLearn, AveragingStateFollowsTheTrialTiming) {
  OneLayer f;
  LeabraNetwork* n = f.net;
  n->ct_sravg.start = 30;
  n->ct_sravg.end = 1;
  n->ct_sravg.interval = 5;
  n->ct_sravg.plus_s_st = 10;
  // cycle counts within the phase and ct_cycle through the whole trial, 50 ahead in the plus
  // cases. Both 55 and 60 fall on the interval, so what separates SRAVG_M from SRAVG_SM there is
  // whether cycle has reached plus_s_st, 10.
  struct Case {
    LeabraNetwork::Phase phase;
    int cycle, ct_cycle;
    bool s_only;
    CtSRAvgVals::SRAvgState st;
  } cases[] = {
      {LeabraNetwork::MINUS_PHASE, 29, 29, false, CtSRAvgVals::NO_SRAVG},   // before start
      {LeabraNetwork::MINUS_PHASE, 30, 30, false, CtSRAvgVals::SRAVG_M},
      {LeabraNetwork::MINUS_PHASE, 32, 32, false, CtSRAvgVals::NO_SRAVG},   // off the interval
      {LeabraNetwork::PLUS_PHASE, 5, 55, false, CtSRAvgVals::SRAVG_M},      // plus, before plus_s_st
      {LeabraNetwork::PLUS_PHASE, 10, 60, false, CtSRAvgVals::SRAVG_SM},
      {LeabraNetwork::PLUS_PHASE, 10, 60, true, CtSRAvgVals::SRAVG_S},
      {LeabraNetwork::PLUS_PHASE, 5, 55, true, CtSRAvgVals::NO_SRAVG},      // plus_s_only: minus window only
      {LeabraNetwork::MINUS_PHASE, 71, 71, false, CtSRAvgVals::NO_SRAVG},   // past inhib_start + end
  };
  for (const Case& c : cases) {
    n->phase = c.phase;
    n->cycle = c.cycle;
    n->ct_cycle = c.ct_cycle;
    n->ct_sravg.plus_s_only = c.s_only;
    n->Compute_SRAvg_State();
    EXPECT_EQ(n->sravg_vals.state, c.st) << c.ct_cycle << " " << c.s_only;
    // The units average by their layer's copy of the state, so the network has to pass its own on.
    EXPECT_EQ(f.lay->sravg_vals.state, c.st);
  }
  n->sravg_vals.InitVals();
  n->sravg_vals.state = CtSRAvgVals::SRAVG_SM;
  // Each call counts one sample. After two, both sums are 2 and the norm, one over the sum, is
  // 0.5.
  n->Compute_SRAvg();
  n->Compute_SRAvg();
  EXPECT_EQ(n->sravg_vals.m_sum, 2.0f);
  EXPECT_EQ(n->sravg_vals.s_nrm, 0.5f);
}

TEST(LeabraUnitLearn, ContinuousTriggerAveragesLiveUnitsAndNeverLearnsInTest) {
  LeabraFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 2);
  f.AddLPrjn(out, in);
  f.BuildAll();
  LeabraNetwork* n = f.net;
  n->learn_rule = LeabraNetwork::CTLEABRA_XCAL_C;
  // Setting learn_rule alone is not enough; this call applies it to the network.
  n->SetLearnRule();
  for (int i = 1; i < n->units_flat.size; ++i) static_cast<LeabraUnit*>(n->units_flat.FastEl(i))->davg = -0.4f;
  f.U(out, 1)->SetUnitFlag(Unit::LESIONED);
  f.U(out, 1)->davg = 100.0f;
  n->Compute_XCalC_dWt();
  // The mean is over absolute values: 3 * 0.4 / 3 = 0.4. Counting the lesioned unit would give
  // about 25.3, and dividing by 4 would give 0.3.
  EXPECT_FLOAT_EQ(n->lrn_trig.davg, 0.4f);   // 3 live units; neither the null unit nor the lesioned one
  // learning forced at a cycle: it learns in training, not in testing
  n->ct_lrn_trig.plus_lrn_cyc = 5;
  // Five cycles into the plus phase, as ct_cycle also counts the minus phase.
  n->ct_cycle = 5 + n->ct_time.minus;
  for (int i = 1; i < n->units_flat.size; ++i) {
    LeabraUnit* u = static_cast<LeabraUnit*>(n->units_flat.FastEl(i));
    u->avg_s = 0.9f;
    u->avg_m = 0.3f;
  }
  LeabraSendCons* sg = static_cast<LeabraSendCons*>(f.U(in, 0)->send.FastEl(0));
  n->train_mode = Network::TEST;
  n->Compute_XCalC_dWt();
  EXPECT_EQ(n->lrn_trig.lrn, 0);
  EXPECT_EQ(sg->OwnCn(0, BaseCons::DWT), 0.0f);
  n->train_mode = Network::TRAIN;
  n->phase_no = 1;
  n->Compute_XCalC_dWt();
  EXPECT_EQ(n->lrn_trig.lrn, 1);
  EXPECT_NE(sg->OwnCn(0, BaseCons::DWT), 0.0f);
  // Both counts are 1 after two calls at the learning cycle, so the one in test mode left no trace
  // in the statistics.
  EXPECT_EQ(n->lrn_trig.lrn_plus_sum, 1.0f);
  EXPECT_EQ(n->lrn_trig.lrn_stats_n, 1);
}

namespace {

// trials of noisy settling, averaging, weight changes and updates; every weight afterwards
std::vector<float> LearnRun(int n_threads, bool learn = true) {
  LeabraFixture f(n_threads);
  Layer* in = f.AddLayer("in", 8, 4);
  Layer* hid = f.AddLayer("hid", 10, 6);
  Layer* out = f.AddLayer("out", 6, 2);
  f.AddLPrjn(hid, in);
  f.AddLPrjn(out, hid);
  f.AddLPrjn(hid, out);
  f.BuildAll(7);
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(in->GetUnitSpec());
  us->noise_type = LeabraUnitSpec::ACT_NOISE;
  us->noise.var = 0.05;
  us->noise_adapt.trial_fixed = false;   // fresh draws every cycle
  LeabraNetwork* n = f.net;
  // A trial here has only 12 cycles, so averaging has to begin at once to gather any minus-phase
  // samples.
  n->ct_sravg.start = 0;
  n->Compute_NetinScale(-1.0f);
  for (int trial = 0; trial < 3; ++trial) {
    n->Trial_NoiseInit();
    n->sravg_vals.InitVals();
    // The layers keep their own copies of the sums; resetting only the network's would carry the
    // last trial's counts into their averages.
    for (Layer* l : {in, hid, out}) static_cast<LeabraLayer*>(l)->sravg_vals.InitVals();
    for (int c = 0; c < 12; ++c) {
      // Cycles 0 to 7 are the minus phase and 8 to 11 the plus phase. cycle starts again at 0 in
      // the plus phase while ct_cycle runs on.
      n->phase = c < 8 ? LeabraNetwork::MINUS_PHASE : LeabraNetwork::PLUS_PHASE;
      n->cycle = c < 8 ? c : c - 8;
      n->ct_cycle = c;
      n->Send_NetinDelta();
      n->Compute_NetinInteg();
      n->Compute_Act();
      // The state has to be set for this cycle before Compute_SRAvg reads it, and both come after
      // Compute_Act so that the averages take the new activations.
      n->Compute_SRAvg_State();
      n->Compute_SRAvg();
    }
    // Without learning the same settling still runs, so the weights returned are the starting ones
    // and serve as a baseline.
    if (!learn) continue;
    n->Compute_dWt_FirstPlus();
    n->Compute_Weights();
  }
  std::vector<float> w;
  for (int i = 1; i < n->units_flat.size; ++i) {
    Unit* u = n->units_flat.FastEl(i);
    for (int g = 0; g < u->send.size; ++g)
      for (int c = 0; c < u->send.FastEl(g)->size; ++c) w.push_back(u->send.FastEl(g)->OwnCn(c, BaseCons::WT));
    w.push_back(u->bias.OwnCn(0, BaseCons::WT));
  }
  return w;
}

}  // namespace

TEST(LeabraUnitLearn, WeightsBitIdenticalForAnyThreadCountWithNoise) {
  const std::vector<float> ref = LearnRun(1);
  EXPECT_NE(ref, LearnRun(1, false));   // the trials did change the weights
  // hardware_concurrency may return 0 when the count is unknown, so at least one thread is asked
  // for.
  const int all = (int)std::max(1u, std::thread::hardware_concurrency());
  for (int n : {2, 4, all}) {
    const std::vector<float> got = LearnRun(n);
    // Has to stop the test on a mismatch, because memcmp below reads as many floats from got as
    // ref holds.
    ASSERT_EQ(got.size(), ref.size());
    EXPECT_EQ(std::memcmp(got.data(), ref.data(), ref.size() * sizeof(float)), 0) << n << " threads";
  }
}

// the network pass (receivers from flat arrays, eight at a time for full projections) against
// the per-group steps reading the unit objects: the same bits, for each threshold form
TEST(LeabraUnitLearn, FlatAndVectorWeightChangeMatchThePerGroupSteps) {
  for (int mix : {XCalLearnSpec::X_COS_DIFF, XCalLearnSpec::X_ERR, XCalLearnSpec::L_MIX}) {
    std::vector<float> got[2];
    for (int way = 0; way < 2; ++way) {
      // Each way gets a fresh network built with the same argument, so both start from the same
      // weights and neither sees the other's changes.
      LeabraFixture f;
      Layer* in = f.AddLayer("in", 5, 3);
      Layer* hid = f.AddLayer("hid", 7, 5);
      f.AddLPrjn(hid, in);
      f.BuildAll(3);
      LeabraConSpec* cs = f.ConSpecOf(hid->projections.FastEl(0));
      cs->xcal.l_mix = (XCalLearnSpec::ThrLMix)mix;
      static_cast<LeabraLayer*>(hid)->cos_diff_avg = 0.3f;
      for (int i = 1; i < f.net->units_flat.size; ++i) {
        LeabraUnit* u = static_cast<LeabraUnit*>(f.net->units_flat.FastEl(i));
        // Spreads the averages without random numbers, with avg_s on both sides of avg_m: unit 1
        // gets 0.37, 0.53 and 0.284, unit 2 gets 0.74, 0.06 and 0.168. Weight changes of both
        // signs are thus compared.
        u->avg_s = (float)((i * 37) % 100) * 0.01f;
        u->avg_m = (float)((i * 53) % 100) * 0.01f;
        u->avg_l = (float)((i * 71) % 100) * 0.004f;
      }
      if (way == 0) {
        f.net->Compute_dWt_FirstPlus();
      } else {
        FOREACH_LEAF(Unit, u, in->units) {
          LeabraSendCons* sg = static_cast<LeabraSendCons*>(u->send.FastEl(0));
          // Goes through the units one group at a time. The input units have a single sending
          // group, so element 0 covers the whole projection.
          cs->Compute_Leabra_dWt(sg, static_cast<LeabraUnit*>(u), f.net);
        }
      }
      FOREACH_LEAF(Unit, u, in->units) {
        for (int c = 0; c < u->send.FastEl(0)->size; ++c) got[way].push_back(u->send.FastEl(0)->OwnCn(c, BaseCons::DWT));
      }
    }
    ASSERT_EQ(got[0].size(), got[1].size());
    EXPECT_EQ(std::memcmp(got[0].data(), got[1].data(), got[0].size() * sizeof(float)), 0) << mix;
    // Two lists of zeros would also match bit for bit, so some change must have happened.
    EXPECT_NE(got[0], std::vector<float>(got[0].size(), 0.0f));
  }
}

TEST(LeabraUnitLearn, BiasRateFollowsTheScheduleThroughTheLayers) {
  OneLayer f;
  LeabraConSpec* bs = LeabraConSpec::FromSpec(f.us->bias_spec.SPtr());
  ASSERT_NE(bs, nullptr);
  bs->lrate_sched.SetSize(2);
  bs->lrate_sched.FastEl(0)->start_ctr = 0;
  bs->lrate_sched.FastEl(0)->start_val = 1.0f;
  bs->lrate_sched.FastEl(1)->start_ctr = 10;
  bs->lrate_sched.FastEl(1)->start_val = 0.5f;
  // The entries must be filled in before this call, and the call made before the rate is looked
  // up.
  bs->lrate_sched.UpdateAfterEdit();
  f.net->epoch = 12;
  f.net->SetCurLrate();
  // Epoch 12 is past the second entry, so its factor of 0.5 holds: a base rate of 0.02 becomes
  // 0.01. With no projections in the network, the bias spec can be reached only through the
  // layer's units.
  EXPECT_FLOAT_EQ(bs->cur_lrate, 0.01f);
}

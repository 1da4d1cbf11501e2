// Leabra unit activation: the noisy XX1 table and its closed-form ends, hard clamping, input
// flags turned into comparisons, the membrane step, depression, and spiking with clamped
// spike trains and the refractory period.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "float_CircBuffer.h"
#include "leabra_fixture.h"

namespace {

struct OneUnit : LeabraFixture {
  Layer* lay;
  LeabraUnit* u;
  LeabraUnitSpec* us;
  OneUnit() {
    lay = AddLayer("l", 1);
    BuildAll();
    u = U(lay, 0);
    us = LeabraUnitSpec::FromSpec(u->GetUnitSpec());
  }
};

}  // namespace

TEST(LeabraAct, NoisyXX1TableAndItsEnds) {
  LeabraUnitSpec us;
  EXPECT_NEAR(us.nxx1_fun.x_range.min, -0.015f, 1e-6f);
  EXPECT_EQ(us.nxx1_fun.x_range.max, 1.0f);
  EXPECT_NEAR(us.noise_conv.x_range.min, -0.015f, 1e-6f);
  struct Case {
    float x, v, tol;
  } cases[] = {{-0.015f, 0.0f, 0.0f},    // at the table's start: exactly 0
               {-0.5f, 0.0f, 0.0f},
               {1.0f, 100.0f / 101.0f, 0.0f},   // from the table's end on: plain XX1
               {2.0f, 200.0f / 201.0f, 0.0f},
               {0.5f, 50.0f / 51.0f, 1e-3f}};   // far from 0 the smoothing hardly shows
  for (const Case& c : cases) EXPECT_NEAR(us.Compute_ActValFmVmVal_rate(c.x), c.v, c.tol) << c.x;
  // smoothing: below threshold a little activity, at 0 less than half the step's value
  const float at0 = us.Compute_ActValFmVmVal_rate(0.0f);
  EXPECT_GT(at0, 0.0f);
  EXPECT_LT(at0, us.Compute_ActValFmVmVal_rate(0.005f));
  EXPECT_GT(us.Compute_ActValFmVmVal_rate(-0.005f), 0.0f);
  us.act.nvar = 0.0f;
  us.UpdateAfterEdit();
  EXPECT_NEAR(us.nxx1_fun.x_range.min, -0.001f, 1e-7f);   // the step, when 3 nvar is not larger
  us.act_fun = LeabraUnitSpec::LINEAR;
  EXPECT_EQ(us.Compute_ActValFmVmVal_rate(0.02f), 2.0f);
  EXPECT_EQ(us.Compute_ActValFmVmVal_rate(-0.02f), 0.0f);
}

TEST(LeabraAct, HardClampAndComparisons) {
  OneUnit f;
  struct Case {
    float ext, act, v_m;
  } cases[] = {{0.0f, 0.0f, 0.3f}, {0.5f, 0.5f, 0.505f}, {1.2f, 0.95f, 0.95f / 100.0f + 0.5f}};
  for (const Case& c : cases) {
    f.u->ext = c.ext;
    f.us->Compute_HardClamp(f.u, f.net);
    EXPECT_FLOAT_EQ(f.u->act, c.act) << c.ext;
    EXPECT_FLOAT_EQ(f.u->act_lrn, c.act);
    EXPECT_FLOAT_EQ(f.u->v_m, c.v_m) << c.ext;
    EXPECT_EQ(f.u->net, c.ext);
  }
  // a hard-clamped rate-code layer's units do not change in the cycle
  static_cast<LeabraLayer*>(f.lay)->hard_clamped = true;
  f.net->cycle = 3;
  const float before = f.u->act;
  f.us->Compute_Act(f.u, f.net, -1);
  EXPECT_EQ(f.u->act, before);
  f.u->ext_flag = Unit::TARG;
  f.u->targ = 0.7f;
  f.u->ext = 0.2f;
  f.us->TargExtToComp(f.u, f.net);
  EXPECT_EQ(f.u->targ, 0.7f);
  EXPECT_EQ(f.u->ext, 0.0f);
  EXPECT_EQ(f.u->ext_flag, Unit::COMP);
}

TEST(LeabraAct, MembraneStepAndRateActivation) {
  OneUnit f;
  f.net->cycle = 5;
  LeabraUnit* u = f.u;
  u->v_m = 0.3f;
  u->net = 0.4f;
  u->gc.i = 0.2f;   // the applied inhibition before its conductance
  f.us->Compute_Conduct(u, f.net);
  EXPECT_FLOAT_EQ(u->gc.i, 0.2f);
  EXPECT_FLOAT_EQ(u->gc.l, 0.1f);
  f.us->Compute_Vm(u, f.net);
  const float I = (1.0f - 0.3f) * 0.4f + (0.3f - 0.3f) * 0.1f + (0.25f - 0.3f) * 0.2f;
  EXPECT_FLOAT_EQ(u->I_net, I);
  EXPECT_FLOAT_EQ(u->v_m, 0.3f + I * 0.3f);
  // gelin: above threshold the target comes from g_e against the threshold conductance
  u->v_m = 0.6f;
  u->act_nd = u->act = 0.0f;
  f.us->Compute_ActFmVm_rate(u, f.net);
  const float target = f.us->Compute_ActValFmVmVal_rate(0.4f - f.us->Compute_EThresh(u));
  EXPECT_FLOAT_EQ(u->act, target * 0.3f);
  EXPECT_EQ(u->da, u->act);
  // depression: what is sent is scaled by the spike amplitude, act_nd keeps the full value
  f.us->depress.on = true;
  u->spk_amp = 0.5f;
  u->act_nd = u->act = 0.0f;
  f.us->Compute_ActFmVm_rate(u, f.net);
  EXPECT_FLOAT_EQ(u->act, 0.5f * u->act_nd);
}

TEST(LeabraAct, ClampedSpikeTrainsAndRefractoryPeriod) {
  OneUnit f;
  f.us->act_fun = LeabraUnitSpec::SPIKE;
  f.us->UpdateAfterEdit();
  static_cast<LeabraLayer*>(f.lay)->hard_clamped = true;
  f.u->ext = 1.0f;
  f.net->cycle = 0;
  std::vector<int> spikes;
  for (int c = 0; c < 30; ++c) {
    f.net->ct_cycle = c;
    f.us->Compute_Act(f.u, f.net, -1);
    if (f.u->act == 1.0f) spikes.push_back(c);
  }
  EXPECT_EQ(spikes, (std::vector<int>{0, 8, 16, 24}));   // every int(1 / 0.12 + 0.5) = 8 cycles
  f.us->spike_misc.clamp_type = SpikeMiscSpec::CLAMPED;
  f.us->Compute_HardClamp(f.u, f.net);
  const float vm = f.u->v_m, a = f.u->act;
  f.us->Compute_Act(f.u, f.net, -1);
  EXPECT_EQ(f.u->v_m, vm);
  EXPECT_EQ(f.u->act, a);
  // refractory: after a spike at ct_cycle 10 the membrane stays put for t_r cycles
  static_cast<LeabraLayer*>(f.lay)->hard_clamped = false;
  f.u->spk_t = 10;
  f.u->v_m = 0.3f;
  f.u->net = 1.0f;
  for (int c = 10; c <= 16; ++c) {
    f.net->ct_cycle = c;
    f.us->Compute_Vm(f.u, f.net);
    EXPECT_EQ(f.u->v_m, 0.3f) << c;
  }
  f.net->ct_cycle = 17;
  f.us->Compute_Vm(f.u, f.net);
  EXPECT_GT(f.u->v_m, 0.3f);
}

// spiking input is integrated over the spike window: the decay-only form adds the window's
// mean times g_gain / decay and decays by 1 / decay; the alpha form weights each past entry
TEST(LeabraAct, SpikingInputThroughTheSpikeWindow) {
  OneUnit f;
  f.us->act_fun = LeabraUnitSpec::SPIKE;
  f.us->UpdateAfterEdit();   // rise 0, decay 5, g_gain 9, window 3
  f.us->Init_SpikeBuff(f.u);
  f.u->net = 0.5f;
  f.us->Compute_NetinInteg_Spike_e(f.u, f.net);
  EXPECT_FLOAT_EQ(f.u->net, 0.5f + 1.8f * 0.5f / 3.0f - 0.5f * 0.2f);
  f.u->net = 0.0f;   // no input this cycle: the window still holds the last cycle's input
  f.us->Compute_NetinInteg_Spike_e(f.u, f.net);
  EXPECT_FLOAT_EQ(f.u->net, 1.8f * 0.5f / 3.0f);

  SpikeFunSpec& sp = f.us->spike;
  struct Case {
    float rise, decay, t, want;
  };
  const Case cases[] = {
      {0, 0, 0, 9.0f}, {0, 0, 1, 0.0f},                                  // a delta function
      {0, 5, 2, 9.0f / 5 * std::exp(-2.0f / 5)},                         // decay only
      {5, 5, 2, 2 * 9.0f / 25 * std::exp(-2.0f / 5)},                    // rise equals decay
      {1, 5, 2, 9.0f / 4 * (std::exp(-2.0f / 5) - std::exp(-2.0f))},     // both
  };
  for (const Case& c : cases) {
    sp.rise = c.rise;
    sp.decay = c.decay;
    sp.UpdateAfterEdit();
    EXPECT_NEAR(sp.ComputeAlpha(c.t), c.want, 2e-3f * std::max(1.0f, c.want)) << c.rise << " " << c.decay;
  }
  // the alpha form: g moves at dt.net toward the weighted sum of the positive entries
  sp.rise = 1.0f;
  sp.decay = 5.0f;
  sp.UpdateAfterEdit();
  f.us->Init_SpikeBuff(f.u);
  f.u->spike_i_buf->Reset();
  f.u->g_i_syn = 0.0f;
  f.u->gc.i = 0.4f;
  f.us->Compute_NetinInteg_Spike_i(f.u, f.net);
  // n = window 3 over one entry: it sits at the oldest place (t 2); the unfilled places are 0
  const float s = sp.ComputeAlpha(2.0f) * 0.4f;
  EXPECT_NEAR(f.u->g_i_syn, f.us->dt.net * s, 1e-6);
}

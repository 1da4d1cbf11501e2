// LeabraUnitSpec: conductances, membrane potential, rate-code and spiking activation, the
// noisy XX1 tables, hard clamping and the threshold conductances.

#include <algorithm>
#include <cmath>

#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraNetwork.h"
#include "LeabraRecvCons.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "LeabraUnitSteps.h"
#include "UnitRnd.h"
#include "float_CircBuffer.h"

// Takes a unit from summed input to activation: the integration of net input, the inhibition
// threshold, conductances, membrane potential, then a rate code or spikes. Many of these steps
// forward to the leabra_steps functions; the bodies written out here are the spike train
// integration, the spiking activation and the clamps. CreateNXX1Fun prepares the table that the
// rate code reads, by blurring the activation curve with Gaussian noise. Clamped units skip the
// integration: their activation is set from ext, or their potential is placed so that the ordinary
// spiking step produces the wanted result.
void LeabraUnitSpec::CreateNXX1Fun(LeabraActFunSpec& act_spec, FunLookup& nxx1_fl, FunLookup& noise_fl) {
  nxx1_fl.res = 0.001f;
  nxx1_fl.x_range.Set(act_spec.gelin ? -0.1f : -0.03f, act_spec.gelin ? 1.0f : 0.2f);
  nxx1_fl.UpdateAfterEdit_NoGui();
  float ns_rng = 3.0f * act_spec.nvar;
  // Keeps the noise range at least one table step wide to each side, so a zero nvar still leaves a
  // usable kernel. The negated test also catches a NaN.
  if (!(ns_rng > nxx1_fl.res)) ns_rng = nxx1_fl.res;
  nxx1_fl.x_range.min = -ns_rng;
  nxx1_fl.x_range.UpdateAfterEdit_NoGui();

  noise_fl.x_range.Set(-ns_rng, ns_rng);
  noise_fl.res = 0.001f;
  noise_fl.UpdateAfterEdit_NoGui();
  noise_fl.AllocForRange();
  // The floor keeps the division by var * var below from becoming 0 / 0 at x 0 when nvar is 0.
  const float var = std::max(act_spec.nvar, 0.000001f);
  double sum = 0.0;
  for (int i = 0; i < noise_fl.size; ++i) {
    const float x = noise_fl.Xval(i);
    noise_fl[i] = std::exp(-(x * x) / (var * var));
    sum += noise_fl[i];
  }
  // Scaled to sum to 1, so the convolution blurs the curve without raising or lowering its level.
  for (int i = 0; i < noise_fl.size; ++i) noise_fl[i] = (float)(noise_fl[i] / sum);

  FunLookup src;
  src.res = nxx1_fl.res;
  // The source curve reaches one noise half-width past both ends of the result, because the
  // convolution at an end point needs values on both sides of it. With nvar 0.005 and gelin off,
  // the result spans -0.015 to 0.2 and the source -0.03 to 0.215.
  src.x_range.Set(noise_fl.x_range.min + nxx1_fl.x_range.min, nxx1_fl.x_range.max + noise_fl.x_range.max);
  src.UpdateAfterEdit_NoGui();
  src.AllocForRange();
  const float g = act_spec.gain;
  const bool linear = act_fun == NOISY_LINEAR;
  for (int i = 0; i < src.size; ++i) {
    const float x = src.Xval(i);
    // With gain 100 and x 0.01, g * x is 1: the linear form gives 1 and the saturating form 1 / (1
    // + 1) = 0.5.
    src[i] = x <= 0.0f ? 0.0f : (linear ? g * x : (g * x) / (g * x + 1.0f));
  }
  nxx1_fl.Convolve(src, noise_fl);
}

float LeabraUnitSpec::Compute_ActValFmVmVal_rate_impl(float x, LeabraActFunSpec& act_spec, FunLookup& tbl) {
  return leabra_steps::ActVal(*this, x, act_spec, tbl);
}

float LeabraUnitSpec::GeNoBias(const LeabraUnit* u) const { return leabra_steps::GeNoBias(*this, u); }

float LeabraUnitSpec::Compute_IThreshStd(LeabraUnit* u, LeabraNetwork*) { return leabra_steps::IThreshStd(*this, u); }
float LeabraUnitSpec::Compute_IThreshNoA(LeabraUnit* u, LeabraNetwork*) { return leabra_steps::IThreshNoA(*this, u); }
float LeabraUnitSpec::Compute_IThreshNoH(LeabraUnit* u, LeabraNetwork*) { return leabra_steps::IThreshNoH(*this, u); }
float LeabraUnitSpec::Compute_IThreshNoAH(LeabraUnit* u, LeabraNetwork*) { return leabra_steps::IThreshNoAH(*this, u); }
float LeabraUnitSpec::Compute_IThreshAll(LeabraUnit* u, LeabraNetwork*) { return leabra_steps::IThreshAll(*this, u); }
float LeabraUnitSpec::Compute_IThreshNoAHB(LeabraUnit* u, LeabraNetwork*) {
  // Only leak and excitation enter this threshold. The leak is the unit's own gc.l, whereas
  // Compute_IThreshNetinOnly has no unit to read and takes the spec's g_bar.l.
  return (e_rev_sub_thr.l * u->gc.l + g_bar.e * u->net * e_rev_sub_thr.e) / thr_sub_e_rev_i;
}
float LeabraUnitSpec::Compute_IThreshNetinOnly(float netin) {
  return (netin * g_bar.e * e_rev_sub_thr.e + e_rev_sub_thr.l * g_bar.l) / thr_sub_e_rev_i;
}

void LeabraUnitSpec::Compute_ApplyInhib(LeabraUnit* u, LeabraLayerSpec* lspec, LeabraNetwork* net, float g_i) {
  if (u && lspec) u->ApplyInhibVal(lspec->inhib, g_i);
}

void LeabraUnitSpec::Compute_ApplyInhib_LoserGain(LeabraUnit* u, LeabraLayerSpec* lspec, LeabraNetwork* net,
                                                  float ithr_thr, float g_i_win, float g_i_lose) {
  // A unit exactly at ithr_thr counts as a winner and gets g_i_win.
  if (u && lspec) u->ApplyInhibVal(lspec->inhib, u->i_thr >= ithr_thr ? g_i_win : g_i_lose);
}

void LeabraUnitSpec::Compute_SelfInhib(LeabraUnit* u, LeabraLayerSpec* lspec, LeabraNetwork* net) {
  if (u && lspec) u->SelfInhibVal(lspec->inhib);
}

float LeabraUnitSpec::Compute_IThresh(LeabraUnit* u, LeabraNetwork* net) { return leabra_steps::IThresh(*this, u); }

float LeabraUnitSpec::Compute_EThresh(LeabraUnit* u) { return leabra_steps::EThresh(*this, u); }

float LeabraUnitSpec::Compute_EThreshLrn(LeabraUnit* u) { return leabra_steps::EThreshLrn(*this, u); }

void LeabraUnitSpec::Compute_NetinInteg(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  leabra_steps::NetinInteg<false>(*this, u, net);
}

namespace {

// the spike train of one input through the alpha function (or its decay-only shortcut) into g
void IntegSpikes(const SpikeFunSpec& sp, float dt_net, float_CircBuffer* buf, float cur, float& g) {
  buf->CircAddLimit(cur, sp.window);
  const int n = std::max(buf->length, sp.window);
  // With no rise time the alpha sum reduces to a recursive decay, which needs only the plain sum
  // of the window and no ComputeAlpha call per entry.
  if (sp.rise == 0.0f && sp.decay > 0.0f) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += buf->CircSafeEl(i);   // positions not yet filled count 0
    g = g + sp.gg_decay * sum / (float)sp.window - g * sp.oneo_decay;
  } else {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
      const float v = buf->CircSafeEl(i);
      // The age of an entry follows from its position: with n 3, position 0 counts as 2 cycles old
      // and position 2 as 0.
      if (v > 0.0f) sum += sp.ComputeAlpha((float)(n - i - 1)) * v;
    }
    g = g + dt_net * (sum - g);
  }
  g = std::max(g, 0.0f);
}

}  // namespace

void LeabraUnitSpec::Compute_NetinInteg_Spike_e(LeabraUnit* u, LeabraNetwork* net) {
  if (!u->spike_e_buf) Init_SpikeBuff(u);
  // The buffer is made on first use; if there is still none, net keeps its unintegrated value.
  if (u->spike_e_buf) IntegSpikes(spike, dt.net, u->spike_e_buf, u->net, u->net);
}

void LeabraUnitSpec::Compute_NetinInteg_Spike_i(LeabraUnit* u, LeabraNetwork* net) {
  if (!u->spike_i_buf) Init_SpikeBuff(u);
  // Unlike the excitatory side, input and result are separate members here: gc.i is only read, and
  // g_i_syn carries the integrated value from call to call.
  if (u->spike_i_buf) IntegSpikes(spike, dt.net, u->spike_i_buf, u->gc.i, u->g_i_syn);
}

void LeabraUnitSpec::Compute_Act(Unit* un, Network* nt, int thread_no) {
  leabra_steps::Act(*this, static_cast<LeabraUnit*>(un), static_cast<LeabraNetwork*>(nt));
}

void LeabraUnitSpec::Compute_Conduct(LeabraUnit* u, LeabraNetwork* net) { leabra_steps::Conduct(*this, u, net); }

float LeabraUnitSpec::Compute_EqVm(LeabraUnit* u) { return leabra_steps::EqVm(*this, u); }

void LeabraUnitSpec::Compute_Vm(LeabraUnit* u, LeabraNetwork* net) { leabra_steps::Vm(*this, u, net); }

void LeabraUnitSpec::Compute_ActFmVm(LeabraUnit* u, LeabraNetwork* net) { leabra_steps::ActFmVm<false>(*this, u, net); }

void LeabraUnitSpec::Compute_ActFmVm_rate(LeabraUnit* u, LeabraNetwork* net) {
  leabra_steps::ActFmVmRate<false>(*this, u, net);
}

void LeabraUnitSpec::Compute_ActLrnFmVm_rate(LeabraUnit* u, LeabraNetwork* net) {
  leabra_steps::ActLrnFmVmRate<false>(*this, u, net);
}

void LeabraUnitSpec::Compute_ActFmVm_spike(LeabraUnit* u, LeabraNetwork* net) {
  // The test is strict, so a potential exactly at spk_thr does not fire. A spike resets v_m at
  // once, so later steps of the cycle see vm_r and must use act to tell that the unit fired.
  if (u->v_m > spike_misc.spk_thr) {
    u->act = 1.0f;
    u->v_m = spike_misc.vm_r;
    u->vm_dend += spike_misc.vm_dend;
    u->spk_t = net->ct_cycle;
  } else {
    u->act = 0.0f;
  }
  // act_nd is stored with eq_gain applied; dividing it out gives the raw firing rate to average
  // into.
  const float r = u->act_nd / spike.eq_gain;
  float nd;
  if (spike.eq_dt > 0.0f) {
    nd = ((1.0f - spike.eq_dt) * r + spike.eq_dt * u->act) * spike.eq_gain;
  } else {
    const int c = net->cycle;
    // A running mean over the cycles so far. With eq_gain 1, rate 0.25 after 4 cycles and a spike
    // now, it is (0.25 * 4 + 1) / 5 = 0.4.
    nd = ((c <= 0 ? r : r * (float)c) + u->act) * spike.eq_gain / (float)(c + 1);
  }
  // Clipped before da is taken, so da is the change that act_nd really makes.
  nd = std::max(act_range.min, std::min(act_range.max, nd));
  u->da = nd - u->act_nd;
  u->act_nd = nd;
  if (depress.on) {
    u->act_eq = u->spk_amp * u->act_nd;
    // act_nd stays free of depression, since the next cycle's average builds on it. The sent spike
    // is never amplified: an spk_amp above 1 counts as 1 here, though act_eq uses it in full.
    u->act *= std::min(u->spk_amp, 1.0f);
  } else {
    u->act_eq = u->act_nd;
  }
}

void LeabraUnitSpec::Compute_ClampSpike(LeabraUnit* u, LeabraNetwork* net, float spike_p) {
  bool fire = false;
  switch (spike_misc.clamp_type) {
    case SpikeMiscSpec::POISSON:
      // a Poisson count above 0 has probability 1 - e^-p; drawn from the unit's stream
      fire = UnitRnd::Uniform(net->rnd_seed, u->flat_idx, net->NextRndStepOf(u)) < 1.0 - std::exp(-(double)spike_p);
      break;
    case SpikeMiscSpec::UNIFORM:
      fire = (double)spike_p > UnitRnd::Uniform(net->rnd_seed, u->flat_idx, net->NextRndStepOf(u));
      break;
    case SpikeMiscSpec::REGULAR: {
      if (spike_p > 0.0f) {
        // above p 2 the interval rounds to 0: fire on every cycle
        const int every = std::max(1, (int)(1.0f / spike_p + 0.5f));
        fire = net->ct_cycle % every == 0;
      }
      break;
    }
    // Returns before the potential is touched, so neither v_m nor act changes.
    case SpikeMiscSpec::CLAMPED: return;
  }
  // Firing is forced through the potential, so that Compute_ActFmVm_spike does the reset, spike
  // time and rate average just as for an unclamped unit. The 0.1 is needed because its threshold
  // test is strict.
  u->v_m = fire ? spike_misc.spk_thr + 0.1f : e_rev.l;
  Compute_ActFmVm_spike(u, net);
}

void LeabraUnitSpec::Compute_HardClamp(LeabraUnit* u, LeabraNetwork* net) {
  u->net = u->ext;
  u->thal = u->ext;
  const float a = std::max(clamp_range.min, std::min(clamp_range.max, u->ext));
  u->act = u->act_eq = u->act_nd = u->act_lrn = a;
  // The potential at which a linear activation would give a: with gain 100, thr 0.5 and a 0.95 it
  // is 0.5095. Zero activation maps to the leak reversal potential instead of the threshold.
  u->v_m = a != 0.0f ? a / act.gain + act.thr : e_rev.l;
  u->I_net = 0.0f;
  u->da = 0.0f;
  if (syn_delay.on) {
    Init_ActBuff(u);
    // The clamped value also enters the delay buffer, which would otherwise miss this cycle.
    u->act_buf->CircAddLimit(a, syn_delay.delay);
  }
}

// Takes ext as it is, even outside clamp_range, and leaves thal, act_lrn and the delay buffer as
// they were.
void LeabraUnitSpec::Compute_HardClampNoClip(LeabraUnit* u, LeabraNetwork* net) {
  u->net = u->ext;
  const float a = u->ext;
  u->act = u->act_eq = u->act_nd = a;
  u->v_m = a != 0.0f ? a / act.gain + act.thr : e_rev.l;
  u->I_net = 0.0f;
  u->da = 0.0f;
}

void LeabraUnitSpec::ExtToComp(LeabraUnit* u, LeabraNetwork* net) {
  if (!u->HasExtFlag(Unit::EXT)) return;
  u->targ = u->ext;
  u->ext = 0.0f;
  // Assigned, not or-ed: all earlier flags are dropped, so a second call finds no EXT and cannot
  // overwrite targ with the cleared ext.
  u->ext_flag = Unit::COMP;
}

void LeabraUnitSpec::TargExtToComp(LeabraUnit* u, LeabraNetwork* net) {
  if (!u->HasExtFlag(Unit::TARG | Unit::EXT)) return;
  // A unit flagged only TARG already holds its target; copying ext there would destroy it.
  if (u->HasExtFlag(Unit::EXT)) u->targ = u->ext;
  u->ext = 0.0f;
  u->ext_flag = Unit::COMP;
}

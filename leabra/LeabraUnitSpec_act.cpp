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
#include "UnitRnd.h"
#include "float_CircBuffer.h"

namespace {

inline bool HasBiasWt(const Unit* u) { return u->bias.size > 0 && u->bias.OwnCons() && u->bias.NConVars() > 0; }

inline bool LayerHardClamped(const Unit* u, const LeabraNetwork* net) {
  const LeabraLayer* lay = net->LayerOfUnit(u);
  return lay && lay->hard_clamped;
}

}  // namespace

void LeabraUnitSpec::CreateNXX1Fun(LeabraActFunSpec& act_spec, FunLookup& nxx1_fl, FunLookup& noise_fl) {
  nxx1_fl.res = 0.001f;
  nxx1_fl.x_range.Set(act_spec.gelin ? -0.1f : -0.03f, act_spec.gelin ? 1.0f : 0.2f);
  nxx1_fl.UpdateAfterEdit_NoGui();
  float ns_rng = 3.0f * act_spec.nvar;
  if (!(ns_rng > nxx1_fl.res)) ns_rng = nxx1_fl.res;
  nxx1_fl.x_range.min = -ns_rng;
  nxx1_fl.x_range.UpdateAfterEdit_NoGui();

  noise_fl.x_range.Set(-ns_rng, ns_rng);
  noise_fl.res = 0.001f;
  noise_fl.UpdateAfterEdit_NoGui();
  noise_fl.AllocForRange();
  const float var = std::max(act_spec.nvar, 0.000001f);
  double sum = 0.0;
  for (int i = 0; i < noise_fl.size; ++i) {
    const float x = noise_fl.Xval(i);
    noise_fl[i] = std::exp(-(x * x) / (var * var));
    sum += noise_fl[i];
  }
  for (int i = 0; i < noise_fl.size; ++i) noise_fl[i] = (float)(noise_fl[i] / sum);

  FunLookup src;
  src.res = nxx1_fl.res;
  src.x_range.Set(noise_fl.x_range.min + nxx1_fl.x_range.min, nxx1_fl.x_range.max + noise_fl.x_range.max);
  src.UpdateAfterEdit_NoGui();
  src.AllocForRange();
  const float g = act_spec.gain;
  const bool linear = act_fun == NOISY_LINEAR;
  for (int i = 0; i < src.size; ++i) {
    const float x = src.Xval(i);
    src[i] = x <= 0.0f ? 0.0f : (linear ? g * x : (g * x) / (g * x + 1.0f));
  }
  nxx1_fl.Convolve(src, noise_fl);
}

float LeabraUnitSpec::Compute_ActValFmVmVal_rate_impl(float x, LeabraActFunSpec& act_spec, FunLookup& tbl) {
  const float g = act_spec.gain;
  switch (act_fun) {
    case NOISY_XX1:
      if (x <= tbl.x_range.min) return 0.0f;
      if (x >= tbl.x_range.max) return (g * x) / (g * x + 1.0f);
      return tbl.Eval(x);
    case NOISY_LINEAR:
      if (x <= tbl.x_range.min) return 0.0f;
      if (x >= tbl.x_range.max) return g * x;
      return tbl.Eval(x);
    case XX1: return x < 0.0f ? 0.0f : (g * x) / (g * x + 1.0f);
    case LINEAR: return x < 0.0f ? 0.0f : g * x;
    default: return 0.0f;
  }
}

float LeabraUnitSpec::GeNoBias(const LeabraUnit* u) const {
  float ge = g_bar.e * u->net;
  if (HasBiasWt(u)) ge -= u->bias.OwnCn(0, BaseCons::WT) * u->bias_scale;
  return ge;
}

float LeabraUnitSpec::Compute_IThreshStd(LeabraUnit* u, LeabraNetwork*) {
  return (e_rev_sub_thr.l * u->gc.l + GeNoBias(u) * e_rev_sub_thr.e + e_rev_sub_thr.a * u->gc.a +
          e_rev_sub_thr.h * u->gc.h - u->adapt) /
         thr_sub_e_rev_i;
}
float LeabraUnitSpec::Compute_IThreshNoA(LeabraUnit* u, LeabraNetwork*) {
  return (e_rev_sub_thr.l * u->gc.l + GeNoBias(u) * e_rev_sub_thr.e + e_rev_sub_thr.h * u->gc.h) / thr_sub_e_rev_i;
}
float LeabraUnitSpec::Compute_IThreshNoH(LeabraUnit* u, LeabraNetwork*) {
  return (e_rev_sub_thr.l * u->gc.l + GeNoBias(u) * e_rev_sub_thr.e + e_rev_sub_thr.a * u->gc.a - u->adapt) /
         thr_sub_e_rev_i;
}
float LeabraUnitSpec::Compute_IThreshNoAH(LeabraUnit* u, LeabraNetwork*) {
  return (e_rev_sub_thr.l * u->gc.l + GeNoBias(u) * e_rev_sub_thr.e) / thr_sub_e_rev_i;
}
float LeabraUnitSpec::Compute_IThreshAll(LeabraUnit* u, LeabraNetwork*) {
  return (e_rev_sub_thr.l * u->gc.l + g_bar.e * u->net * e_rev_sub_thr.e + e_rev_sub_thr.a * u->gc.a +
          e_rev_sub_thr.h * u->gc.h - u->adapt) /
         thr_sub_e_rev_i;
}
float LeabraUnitSpec::Compute_IThreshNoAHB(LeabraUnit* u, LeabraNetwork*) {
  return (e_rev_sub_thr.l * u->gc.l + g_bar.e * u->net * e_rev_sub_thr.e) / thr_sub_e_rev_i;
}
float LeabraUnitSpec::Compute_IThreshNetinOnly(float netin) {
  return (netin * g_bar.e * e_rev_sub_thr.e + e_rev_sub_thr.l * g_bar.l) / thr_sub_e_rev_i;
}

float LeabraUnitSpec::Compute_IThresh(LeabraUnit* u, LeabraNetwork* net) {
  switch (act.i_thr) {
    case LeabraActFunExSpec::STD: return Compute_IThreshStd(u, net);
    case LeabraActFunExSpec::NO_A: return Compute_IThreshNoA(u, net);
    case LeabraActFunExSpec::NO_H: return Compute_IThreshNoH(u, net);
    case LeabraActFunExSpec::NO_AH: return Compute_IThreshNoAH(u, net);
    case LeabraActFunExSpec::ALL: return Compute_IThreshAll(u, net);
  }
  return 0.0f;
}

float LeabraUnitSpec::Compute_EThresh(LeabraUnit* u) {
  return (e_rev_sub_thr.i * u->gc.i + e_rev_sub_thr.l * u->gc.l + e_rev_sub_thr.a * u->gc.a +
          e_rev_sub_thr.h * u->gc.h - u->adapt) /
         thr_sub_e_rev_e;
}

float LeabraUnitSpec::Compute_EThreshLrn(LeabraUnit* u) {
  return (lrn_e_rev_sub_thr.i * u->gc.i + lrn_e_rev_sub_thr.l * u->gc.l + lrn_e_rev_sub_thr.a * u->gc.a +
          lrn_e_rev_sub_thr.h * u->gc.h - u->adapt) /
         lrn_thr_sub_e_rev_e;
}

void LeabraUnitSpec::Compute_NetinInteg(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  const LeabraLayer* lay = net->LayerOfUnit(u);
  if (lay && lay->hard_clamped) return;
  if (net->NetinPerPrjn()) {
    for (int p = 0; p < u->recv.size; ++p) {
      LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(u->recv.FastEl(p));
      rg->net_raw += rg->net_delta;
      rg->net_delta = 0.0f;
    }
  }
  if (net->inhib_cons_used) {
    u->g_i_raw += u->g_i_delta;
    if (act_fun == SPIKE) {
      u->g_i_syn = std::max(u->g_i_syn, 0.0f);
      Compute_NetinInteg_Spike_i(u, net);
    } else u->g_i_syn = std::max(0.0f, u->g_i_syn + dt.net * (u->g_i_raw - u->g_i_syn));
  } else {
    u->g_i_syn = u->g_i_raw = 0.0f;
  }
  u->net_raw += u->net_delta;
  float tot = u->net_raw;
  if (HasBiasWt(u)) tot += u->bias.OwnCn(0, BaseCons::WT) * u->bias_scale;
  const LeabraLayerSpec* ls = lay ? lay->GetLeabraLayerSpec() : nullptr;
  if (ls) {
    if (u->HasExtFlag(Unit::EXT)) tot += ls->clamp.gain * u->ext;   // soft clamping
    else if (u->HasExtFlag(Unit::TARG)) tot += ls->clamp.minus_targ_gain * u->targ;
  }
  if (net->ti_mode) tot += u->act_ctxt + u->deep5b_net;
  if (cifer.on) tot *= 1.0f + cifer.super_gain * u->thal;
  u->net_delta = 0.0f;
  u->g_i_delta = 0.0f;
  if (act_fun == SPIKE) {
    u->net = std::max(tot, 0.0f);
    Compute_NetinInteg_Spike_e(u, net);
  } else u->net = std::max(0.0f, u->net + dt.net * (tot - u->net));
  if (noise_type == NETIN_NOISE && noise.type != Random::NONE && net->cycle >= 0) u->net += Compute_Noise(u, net);
  u->i_thr = Compute_IThresh(u, net);
}

namespace {

// the spike train of one input through the alpha function (or its decay-only shortcut) into g
void IntegSpikes(const SpikeFunSpec& sp, float dt_net, float_CircBuffer* buf, float cur, float& g) {
  buf->CircAddLimit(cur, sp.window);
  const int n = std::max(buf->length, sp.window);
  if (sp.rise == 0.0f && sp.decay > 0.0f) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += buf->CircSafeEl(i);   // positions not yet filled count 0
    g = g + sp.gg_decay * sum / (float)sp.window - g * sp.oneo_decay;
  } else {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
      const float v = buf->CircSafeEl(i);
      if (v > 0.0f) sum += sp.ComputeAlpha((float)(n - i - 1)) * v;
    }
    g = g + dt_net * (sum - g);
  }
  g = std::max(g, 0.0f);
}

}  // namespace

void LeabraUnitSpec::Compute_NetinInteg_Spike_e(LeabraUnit* u, LeabraNetwork* net) {
  if (!u->spike_e_buf) Init_SpikeBuff(u);
  if (u->spike_e_buf) IntegSpikes(spike, dt.net, u->spike_e_buf, u->net, u->net);
}

void LeabraUnitSpec::Compute_NetinInteg_Spike_i(LeabraUnit* u, LeabraNetwork* net) {
  if (!u->spike_i_buf) Init_SpikeBuff(u);
  if (u->spike_i_buf) IntegSpikes(spike, dt.net, u->spike_i_buf, u->gc.i, u->g_i_syn);
}

void LeabraUnitSpec::Compute_Act(Unit* un, Network* nt, int thread_no) {
  LeabraUnit* u = static_cast<LeabraUnit*>(un);
  LeabraNetwork* net = static_cast<LeabraNetwork*>(nt);
  if (syn_delay.on && !u->act_buf) Init_ActBuff(u);
  if (net->cycle >= 0 && LayerHardClamped(u, net)) {
    if (act_fun == SPIKE) Compute_ClampSpike(u, net, spike_misc.clamp_max_p * u->ext);
    return;
  }
  Compute_Conduct(u, net);
  Compute_Vm(u, net);
  Compute_ActFmVm(u, net);
  Compute_SelfReg_Cycle(u, net);
  if (syn_delay.on) u->act_buf->CircAddLimit(u->act, syn_delay.delay);
}

void LeabraUnitSpec::Compute_Conduct(LeabraUnit* u, LeabraNetwork* net) {
  if (da_mod.on && da_mod.mod == DaModSpec::PLUS_CONT) Compute_DaMod_PlusCont(u, net);
  float gbl = g_bar.l;
  float gbi = g_bar.i;
  // a layer that adapts its inhibition keeps its own maximal conductances
  if (const LeabraLayer* lay = net->LayerOfUnit(u)) {
    const LeabraLayerSpec* ls = lay->GetLeabraLayerSpec();
    const AdaptISpec::AdaptType at = ls ? ls->adapt_i.type : AdaptISpec::NONE;
    if (at == AdaptISpec::G_BAR_I || at == AdaptISpec::G_BAR_IL) gbi = lay->adapt_i.g_bar_i;
    if (at == AdaptISpec::G_BAR_IL) gbl = lay->adapt_i.g_bar_l;
  }
  u->gc.l = gbl;
  u->gc.i *= gbi;
  u->gc.h = g_bar.h * u->vcb.g_h;
  u->gc.a = g_bar.a * u->vcb.g_a;
}

float LeabraUnitSpec::Compute_EqVm(LeabraUnit* u) {
  const float num = u->net * e_rev.e + u->gc.l * e_rev.l + u->gc.i * e_rev.i + u->gc.h * e_rev.h +
                    u->gc.a * e_rev.a - u->adapt;
  return num / (u->net + u->gc.l + u->gc.i + u->gc.h + u->gc.a);
}

void LeabraUnitSpec::Compute_Vm(LeabraUnit* u, LeabraNetwork* net) {
  if (act_fun == SPIKE && spike_misc.t_r > 0 && u->spk_t > 0) {
    const int since = net->ct_cycle - u->spk_t;
    if (since >= 0 && since <= spike_misc.t_r) return;   // refractory
  }
  if (net->cycle < dt.vm_eq_cyc) {
    u->I_net = Compute_EqVm(u) - u->v_m;
    u->v_m += u->I_net * dt.vm_eq_dt;
  } else {
    const float g_e = g_bar.e * u->net;
    auto current = [&](float v) {
      return (e_rev.e - v) * g_e + (e_rev.l - v) * u->gc.l + (e_rev.i - v) * u->gc.i + (e_rev.h - v) * u->gc.h +
             (e_rev.a - v) * u->gc.a;
    };
    float v = u->v_m;
    if (dt.midpoint) v = u->v_m + current(u->v_m) * dt.vm * 0.5f;
    u->I_net = current(v);
    if (act_fun == SPIKE && spike_misc.exp_slope > 0.0f)
      u->I_net += g_bar.l * spike_misc.exp_slope * std::exp((v - act.thr) / spike_misc.exp_slope);
    float d = (u->I_net - u->adapt) * dt.vm;
    d = std::max(-dt.d_vm_max, std::min(dt.d_vm_max, d));
    u->v_m += dt.integ * d;
  }
  if (noise_type == VM_NOISE && noise.type != Random::NONE && net->cycle >= 0) u->v_m += Compute_Noise(u, net);
  u->v_m = std::max(vm_range.min, std::min(vm_range.max, u->v_m));
  if (act_fun == SPIKE) u->vm_dend -= u->vm_dend * spike_misc.vm_dend_dt;
}

void LeabraUnitSpec::Compute_ActFmVm(LeabraUnit* u, LeabraNetwork* net) {
  if (act_fun == SPIKE) Compute_ActFmVm_spike(u, net);
  else Compute_ActFmVm_rate(u, net);
  Compute_ActLrnFmVm_rate(u, net);
}

void LeabraUnitSpec::Compute_ActFmVm_rate(LeabraUnit* u, LeabraNetwork* net) {
  float new_act;
  if (act.gelin) {
    const float in = u->v_m <= act.thr ? u->v_m - act.thr : g_bar.e * u->net - Compute_EThresh(u);
    const float a = Compute_ActValFmVmVal_rate(in);
    const float rate = net->cycle < dt.vm_eq_cyc ? dt.vm_eq_dt : dt.vm;
    new_act = u->act_nd + (a - u->act_nd) * rate;
  } else {
    new_act = Compute_ActValFmVmVal_rate(u->v_m - act.thr);
  }
  if (depress.on) {
    u->act_nd = std::max(act_range.min, std::min(act_range.max, new_act));
    new_act *= std::min(u->spk_amp, 1.0f);
  }
  u->da = new_act - u->act;
  if (noise_type == ACT_NOISE && noise.type != Random::NONE && net->cycle >= 0) new_act += Compute_Noise(u, net);
  new_act = std::max(act_range.min, std::min(act_range.max, new_act));
  u->act = u->act_eq = new_act;
  if (!depress.on) u->act_nd = new_act;
}

void LeabraUnitSpec::Compute_ActLrnFmVm_rate(LeabraUnit* u, LeabraNetwork* net) {
  if (!act_lrn_on) {
    u->act_lrn = u->act_eq;
    return;
  }
  float a;
  if (act_lrn.gelin) {
    const float in = u->v_m <= act_lrn.thr ? u->v_m - act_lrn.thr : g_bar.e * u->net - Compute_EThreshLrn(u);
    const float target = Compute_ActValFmVmVal_rate_impl(in, act_lrn, lrn_nxx1_fun);
    const float rate = net->cycle < dt.vm_eq_cyc ? dt.vm_eq_dt : dt.vm;
    a = u->act_lrn + (target - u->act_lrn) * rate;
  } else {
    a = Compute_ActValFmVmVal_rate_impl(u->v_m - act_lrn.thr, act_lrn, lrn_nxx1_fun);
  }
  u->act_lrn = std::max(act_range.min, std::min(act_range.max, a));
}

void LeabraUnitSpec::Compute_ActFmVm_spike(LeabraUnit* u, LeabraNetwork* net) {
  if (u->v_m > spike_misc.spk_thr) {
    u->act = 1.0f;
    u->v_m = spike_misc.vm_r;
    u->vm_dend += spike_misc.vm_dend;
    u->spk_t = net->ct_cycle;
  } else {
    u->act = 0.0f;
  }
  const float r = u->act_nd / spike.eq_gain;
  float nd;
  if (spike.eq_dt > 0.0f) {
    nd = ((1.0f - spike.eq_dt) * r + spike.eq_dt * u->act) * spike.eq_gain;
  } else {
    const int c = net->cycle;
    nd = ((c <= 0 ? r : r * (float)c) + u->act) * spike.eq_gain / (float)(c + 1);
  }
  nd = std::max(act_range.min, std::min(act_range.max, nd));
  u->da = nd - u->act_nd;
  u->act_nd = nd;
  if (depress.on) {
    u->act_eq = u->spk_amp * u->act_nd;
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
    case SpikeMiscSpec::CLAMPED: return;
  }
  u->v_m = fire ? spike_misc.spk_thr + 0.1f : e_rev.l;
  Compute_ActFmVm_spike(u, net);
}

void LeabraUnitSpec::Compute_HardClamp(LeabraUnit* u, LeabraNetwork* net) {
  u->net = u->ext;
  u->thal = u->ext;
  const float a = std::max(clamp_range.min, std::min(clamp_range.max, u->ext));
  u->act = u->act_eq = u->act_nd = u->act_lrn = a;
  u->v_m = a != 0.0f ? a / act.gain + act.thr : e_rev.l;
  u->I_net = 0.0f;
  u->da = 0.0f;
  if (syn_delay.on) {
    Init_ActBuff(u);
    u->act_buf->CircAddLimit(a, syn_delay.delay);
  }
}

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
  u->ext_flag = Unit::COMP;
}

void LeabraUnitSpec::TargExtToComp(LeabraUnit* u, LeabraNetwork* net) {
  if (!u->HasExtFlag(Unit::TARG | Unit::EXT)) return;
  if (u->HasExtFlag(Unit::EXT)) u->targ = u->ext;
  u->ext = 0.0f;
  u->ext_flag = Unit::COMP;
}

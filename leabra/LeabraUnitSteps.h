#pragma once
// The bodies of LeabraUnitSpec's per-cycle unit steps (the sent net input's post and its
// integration, conductances, membrane potential, rate-code activation, adaptation and
// depression, the activation averages, the settling measure), shared by its virtual steps and
// its fused passes. With Direct, a body calls the steps it is made of as this class's own,
// inlined (only for a spec known to be exactly LeabraUnitSpec); without, through the virtual
// table, as a derived spec may have changed them. Either way each unit gets the same
// arithmetic in the same order. Private to the unit spec's sources and its layer spec's.

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "LeabraConSpec.h"
#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraNetwork.h"
#include "LeabraRecvCons.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "NetinFix.h"
#include "Projection.h"
#include "float_CircBuffer.h"

namespace leabra_steps {

inline bool HasBiasWt(const Unit* u) { return u->bias.size > 0 && u->bias.OwnCons() && u->bias.NConVars() > 0; }

inline bool LayerHardClamped(const Unit* u, const LeabraNetwork* net) {
  const LeabraLayer* lay = net->LayerOfUnit(u);
  return lay && lay->hard_clamped;
}

inline int AtLeast1(int v) { return v < 1 ? 1 : v; }   // intervals divide counters

// ---------------------------------------------------------------- thresholds

inline float GeNoBias(const LeabraUnitSpec& s, const LeabraUnit* u) {
  float ge = s.g_bar.e * u->net;
  if (HasBiasWt(u)) ge -= u->bias.OwnCn(0, BaseCons::WT) * u->bias_scale;
  return ge;
}

inline float IThreshStd(const LeabraUnitSpec& s, const LeabraUnit* u) {
  const LeabraChannels& e = s.e_rev_sub_thr;
  return (e.l * u->gc.l + GeNoBias(s, u) * e.e + e.a * u->gc.a + e.h * u->gc.h - u->adapt) / s.thr_sub_e_rev_i;
}
inline float IThreshNoA(const LeabraUnitSpec& s, const LeabraUnit* u) {
  const LeabraChannels& e = s.e_rev_sub_thr;
  return (e.l * u->gc.l + GeNoBias(s, u) * e.e + e.h * u->gc.h) / s.thr_sub_e_rev_i;
}
inline float IThreshNoH(const LeabraUnitSpec& s, const LeabraUnit* u) {
  const LeabraChannels& e = s.e_rev_sub_thr;
  return (e.l * u->gc.l + GeNoBias(s, u) * e.e + e.a * u->gc.a - u->adapt) / s.thr_sub_e_rev_i;
}
inline float IThreshNoAH(const LeabraUnitSpec& s, const LeabraUnit* u) {
  const LeabraChannels& e = s.e_rev_sub_thr;
  return (e.l * u->gc.l + GeNoBias(s, u) * e.e) / s.thr_sub_e_rev_i;
}
inline float IThreshAll(const LeabraUnitSpec& s, const LeabraUnit* u) {
  const LeabraChannels& e = s.e_rev_sub_thr;
  return (e.l * u->gc.l + s.g_bar.e * u->net * e.e + e.a * u->gc.a + e.h * u->gc.h - u->adapt) / s.thr_sub_e_rev_i;
}
inline float IThresh(const LeabraUnitSpec& s, const LeabraUnit* u) {
  switch (s.act.i_thr) {
    case LeabraActFunExSpec::STD: return IThreshStd(s, u);
    case LeabraActFunExSpec::NO_A: return IThreshNoA(s, u);
    case LeabraActFunExSpec::NO_H: return IThreshNoH(s, u);
    case LeabraActFunExSpec::NO_AH: return IThreshNoAH(s, u);
    case LeabraActFunExSpec::ALL: return IThreshAll(s, u);
  }
  return 0.0f;
}

inline float EThresh(const LeabraUnitSpec& s, const LeabraUnit* u) {
  const LeabraChannels& e = s.e_rev_sub_thr;
  return (e.i * u->gc.i + e.l * u->gc.l + e.a * u->gc.a + e.h * u->gc.h - u->adapt) / s.thr_sub_e_rev_e;
}
inline float EThreshLrn(const LeabraUnitSpec& s, const LeabraUnit* u) {
  const LeabraChannels& e = s.lrn_e_rev_sub_thr;
  return (e.i * u->gc.i + e.l * u->gc.l + e.a * u->gc.a + e.h * u->gc.h - u->adapt) / s.lrn_thr_sub_e_rev_e;
}

// ---------------------------------------------------------------- net input

// the integration up to the kWTA threshold; false where the unit's layer is hard clamped
// (nothing integrated, no threshold)
inline bool NetinIntegSums(LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) {
  const LeabraLayer* lay = net->LayerOfUnit(u);
  if (lay && lay->hard_clamped) return false;
  if (net->NetinPerPrjn()) {
    for (int p = 0; p < u->recv.size; ++p) {
      LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(u->recv.FastEl(p));
      rg->net_raw += rg->net_delta;
      rg->net_delta = 0.0f;
    }
  }
  const bool spike = s.act_fun == LeabraUnitSpec::SPIKE;
  if (net->inhib_cons_used) {
    u->g_i_raw += u->g_i_delta;
    if (spike) {
      u->g_i_syn = std::max(u->g_i_syn, 0.0f);
      s.Compute_NetinInteg_Spike_i(u, net);
    } else u->g_i_syn = std::max(0.0f, u->g_i_syn + s.dt.net * (u->g_i_raw - u->g_i_syn));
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
  if (s.cifer.on) tot *= 1.0f + s.cifer.super_gain * u->thal;
  u->net_delta = 0.0f;
  u->g_i_delta = 0.0f;
  if (spike) {
    u->net = std::max(tot, 0.0f);
    s.Compute_NetinInteg_Spike_e(u, net);
  } else u->net = std::max(0.0f, u->net + s.dt.net * (tot - u->net));
  if (s.noise_type == LeabraUnitSpec::NETIN_NOISE && s.noise.type != Random::NONE && net->cycle >= 0)
    u->net += s.Compute_Noise(u, net);
  return true;
}

template <bool Direct> void NetinInteg(LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) {
  if (!NetinIntegSums(s, u, net)) return;
  if constexpr (Direct) u->i_thr = IThresh(s, u);
  else u->i_thr = s.Compute_IThresh(u, net);
}

// ---------------------------------------------------------------- conductances and potential

inline void Conduct(LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) {
  if (s.da_mod.on && s.da_mod.mod == DaModSpec::PLUS_CONT) s.Compute_DaMod_PlusCont(u, net);
  float gbl = s.g_bar.l;
  float gbi = s.g_bar.i;
  // a layer that adapts its inhibition keeps its own maximal conductances
  if (const LeabraLayer* lay = net->LayerOfUnit(u)) {
    const LeabraLayerSpec* ls = lay->GetLeabraLayerSpec();
    const AdaptISpec::AdaptType at = ls ? ls->adapt_i.type : AdaptISpec::NONE;
    if (at == AdaptISpec::G_BAR_I || at == AdaptISpec::G_BAR_IL) gbi = lay->adapt_i.g_bar_i;
    if (at == AdaptISpec::G_BAR_IL) gbl = lay->adapt_i.g_bar_l;
  }
  u->gc.l = gbl;
  u->gc.i *= gbi;
  u->gc.h = s.g_bar.h * u->vcb.g_h;
  u->gc.a = s.g_bar.a * u->vcb.g_a;
}

inline float EqVm(const LeabraUnitSpec& s, const LeabraUnit* u) {
  const LeabraChannels& e = s.e_rev;
  const float num = u->net * e.e + u->gc.l * e.l + u->gc.i * e.i + u->gc.h * e.h + u->gc.a * e.a - u->adapt;
  return num / (u->net + u->gc.l + u->gc.i + u->gc.h + u->gc.a);
}

inline void Vm(LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) {
  const bool spike = s.act_fun == LeabraUnitSpec::SPIKE;
  if (spike && s.spike_misc.t_r > 0 && u->spk_t > 0) {
    const int since = net->ct_cycle - u->spk_t;
    if (since >= 0 && since <= s.spike_misc.t_r) return;   // refractory
  }
  const LeabraDtSpec& dt = s.dt;
  if (net->cycle < dt.vm_eq_cyc) {
    u->I_net = EqVm(s, u) - u->v_m;
    u->v_m += u->I_net * dt.vm_eq_dt;
  } else {
    const LeabraChannels& e = s.e_rev;
    const float g_e = s.g_bar.e * u->net;
    auto current = [&](float v) {
      return (e.e - v) * g_e + (e.l - v) * u->gc.l + (e.i - v) * u->gc.i + (e.h - v) * u->gc.h + (e.a - v) * u->gc.a;
    };
    float v = u->v_m;
    if (dt.midpoint) v = u->v_m + current(u->v_m) * dt.vm * 0.5f;
    u->I_net = current(v);
    if (spike && s.spike_misc.exp_slope > 0.0f)
      u->I_net += s.g_bar.l * s.spike_misc.exp_slope * std::exp((v - s.act.thr) / s.spike_misc.exp_slope);
    float d = (u->I_net - u->adapt) * dt.vm;
    d = std::max(-dt.d_vm_max, std::min(dt.d_vm_max, d));
    u->v_m += dt.integ * d;
  }
  if (s.noise_type == LeabraUnitSpec::VM_NOISE && s.noise.type != Random::NONE && net->cycle >= 0)
    u->v_m += s.Compute_Noise(u, net);
  u->v_m = std::max(s.vm_range.min, std::min(s.vm_range.max, u->v_m));
  if (spike) u->vm_dend -= u->vm_dend * s.spike_misc.vm_dend_dt;
}

// ---------------------------------------------------------------- activation

inline float ActVal(const LeabraUnitSpec& s, float x, const LeabraActFunSpec& act_spec, const FunLookup& tbl) {
  const float g = act_spec.gain;
  switch (s.act_fun) {
    case LeabraUnitSpec::NOISY_XX1:
      if (x <= tbl.x_range.min) return 0.0f;
      if (x >= tbl.x_range.max) return (g * x) / (g * x + 1.0f);
      return tbl.Eval(x);
    case LeabraUnitSpec::NOISY_LINEAR:
      if (x <= tbl.x_range.min) return 0.0f;
      if (x >= tbl.x_range.max) return g * x;
      return tbl.Eval(x);
    case LeabraUnitSpec::XX1: return x < 0.0f ? 0.0f : (g * x) / (g * x + 1.0f);
    case LeabraUnitSpec::LINEAR: return x < 0.0f ? 0.0f : g * x;
    default: return 0.0f;
  }
}

template <bool Direct> float ActValOf(LeabraUnitSpec& s, float x, LeabraActFunSpec& act_spec, FunLookup& tbl) {
  if constexpr (Direct) return ActVal(s, x, act_spec, tbl);
  else return s.Compute_ActValFmVmVal_rate_impl(x, act_spec, tbl);
}

// a rate-code activation's next value from prev (the processing one, or with Lrn the one
// learning reads): toward the function of the excitation above threshold (gelin), or the
// function of the potential above threshold
template <bool Direct, bool Lrn>
float RateStep(LeabraUnitSpec& s, const LeabraUnit* u, const LeabraNetwork* net, float prev) {
  LeabraActFunSpec& a = Lrn ? s.act_lrn : s.act;
  FunLookup& tbl = Lrn ? s.lrn_nxx1_fun : s.nxx1_fun;
  if (!a.gelin) return ActValOf<Direct>(s, u->v_m - a.thr, a, tbl);
  const float in = u->v_m <= a.thr ? u->v_m - a.thr : s.g_bar.e * u->net - (Lrn ? EThreshLrn(s, u) : EThresh(s, u));
  const float target = ActValOf<Direct>(s, in, a, tbl);
  const float rate = net->cycle < s.dt.vm_eq_cyc ? s.dt.vm_eq_dt : s.dt.vm;
  return prev + (target - prev) * rate;
}

template <bool Direct> void ActFmVmRate(LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) {
  float new_act = RateStep<Direct, false>(s, u, net, u->act_nd);
  if (s.depress.on) {
    u->act_nd = std::max(s.act_range.min, std::min(s.act_range.max, new_act));
    new_act *= std::min(u->spk_amp, 1.0f);
  }
  u->da = new_act - u->act;
  if (s.noise_type == LeabraUnitSpec::ACT_NOISE && s.noise.type != Random::NONE && net->cycle >= 0)
    new_act += s.Compute_Noise(u, net);
  new_act = std::max(s.act_range.min, std::min(s.act_range.max, new_act));
  u->act = u->act_eq = new_act;
  if (!s.depress.on) u->act_nd = new_act;
}

template <bool Direct> void ActLrnFmVmRate(LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) {
  if (!s.act_lrn_on) {
    u->act_lrn = u->act_eq;
    return;
  }
  const float a = RateStep<Direct, true>(s, u, net, u->act_lrn);
  u->act_lrn = std::max(s.act_range.min, std::min(s.act_range.max, a));
}

template <bool Direct> void ActFmVm(LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) {
  if (s.act_fun == LeabraUnitSpec::SPIKE) s.Compute_ActFmVm_spike(u, net);
  else if constexpr (Direct) ActFmVmRate<true>(s, u, net);
  else s.Compute_ActFmVm_rate(u, net);
  if constexpr (Direct) ActLrnFmVmRate<true>(s, u, net);
  else s.Compute_ActLrnFmVm_rate(u, net);
}

// ---------------------------------------------------------------- self-regulation

inline void ActAdaptCycleRate(LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) {
  if (!s.adapt.on) {
    u->adapt = 0.0f;
    return;
  }
  float dad = ((0.0f - u->act) * s.adapt.vm_gain - u->adapt) * s.adapt.dt * s.dt.integ;
  if (net->ct_cycle % AtLeast1(s.adapt.interval) == 0) dad += u->act * s.adapt.spike_gain;
  u->adapt += dad;
}

inline void DepressCycle(LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) {
  const DepressSpec& dp = s.depress;
  if (!dp.on) {
    u->spk_amp = dp.max_amp;
    return;
  }
  const int c = net->ct_cycle;
  const int iv = AtLeast1(dp.interval);
  if (c < dp.delay) {
    if ((c + 1) % iv == 0) u->spk_amp += (dp.max_amp - u->spk_amp) * dp.rec;
  } else if ((c - dp.delay + 1) % iv == 0) {
    u->spk_amp += (dp.max_amp - u->spk_amp) * dp.rec - dp.depl * u->act;
  }
  u->spk_amp = std::clamp(u->spk_amp, 0.0f, dp.max_amp);
}

template <bool Direct> void SelfRegCycle(LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) {
  if (s.act_fun == LeabraUnitSpec::SPIKE) {
    s.Compute_ActAdapt_Cycle_spike(u, net);
    if constexpr (Direct) DepressCycle(s, u, net);
    else s.Compute_Depress_Cycle(u, net);
  } else if constexpr (Direct) {
    if (!s.adapt.trials) ActAdaptCycleRate(s, u, net);
    if (!s.depress.trials) DepressCycle(s, u, net);
  } else {
    if (!s.adapt.trials) s.Compute_ActAdapt_Cycle_rate(u, net);
    if (!s.depress.trials) s.Compute_Depress_Cycle(u, net);
  }
  if (s.hyst.on && !s.hyst.trl) s.hyst.UpdateBasis(u->vcb.hyst, u->vcb.hyst_on, u->vcb.g_h, u->act_eq);
  if (s.acc.on && !s.acc.trl) s.acc.UpdateBasis(u->vcb.acc, u->vcb.acc_on, u->vcb.g_a, u->act_eq);
}

// ---------------------------------------------------------------- the activation step

// the activation buffer made when a delay needs it; true where the unit's layer is hard
// clamped (a spiking unit then fires by its clamp): the step is done
inline bool ActClamped(LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) {
  if (s.syn_delay.on && !u->act_buf) s.Init_ActBuff(u);
  if (!(net->cycle >= 0 && LayerHardClamped(u, net))) return false;
  if (s.act_fun == LeabraUnitSpec::SPIKE) s.Compute_ClampSpike(u, net, s.spike_misc.clamp_max_p * u->ext);
  return true;
}

// the step through the virtual table, as a derived spec may have changed its parts
inline void Act(LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) {
  if (ActClamped(s, u, net)) return;
  s.Compute_Conduct(u, net);
  s.Compute_Vm(u, net);
  s.Compute_ActFmVm(u, net);
  s.Compute_SelfReg_Cycle(u, net);
  if (s.syn_delay.on) u->act_buf->CircAddLimit(u->act, s.syn_delay.delay);
}

// the plain spec's step in two halves, which its fused pass runs each over a block of units:
// the conductances and potential (false where clamped: done), then the activation from the
// potential and what follows it
inline bool ActVm(LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) {
  if (ActClamped(s, u, net)) return false;
  Conduct(s, u, net);
  Vm(s, u, net);
  return true;
}
inline void ActFmVmOn(LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) {
  ActFmVm<true>(s, u, net);
  SelfRegCycle<true>(s, u, net);
  if (s.syn_delay.on) u->act_buf->CircAddLimit(u->act, s.syn_delay.delay);
}

// ---------------------------------------------------------------- sent net input

// whether u sends this cycle, the change d it sends, and act_sent moved on to what it sent
inline bool TakeSendDelta(const LeabraUnitSpec& s, LeabraUnit* u, float& d) {
  // with a synaptic delay the oldest buffered activation is sent
  const float act_ts = s.syn_delay.on && u->act_buf && u->act_buf->length > 0 ? u->act_buf->CircSafeEl(0) : u->act;
  const OptThreshSpec& ot = s.opt_thresh;
  if (act_ts > ot.send) {
    d = act_ts - u->act_sent;
    if (!(std::fabs(d) > ot.delta)) return false;
    u->act_sent = act_ts;
    return true;
  }
  if (!(u->act_sent > ot.send)) return false;
  d = -u->act_sent;
  u->act_sent = 0.0f;
  return true;
}

// unit fi's entries of projection slot p over the first nt task rows, read and cleared
inline float TakeRows(LeabraNetwork* net, int p, int fi, int nt) {
  if (net->netin_folded) return NetinFix::ToFloat(net->TakeNetinSum(p, fi));
  if (net->netin_fixed) {
    int64_t acc = 0;
    for (int t = 0; t < nt; ++t) {
      int64_t* row = net->NetinFixRow(t, p);
      if (!row) break;
      acc += row[fi];
      row[fi] = 0;
    }
    return NetinFix::ToFloat(acc);   // the one conversion of the exact total
  }
  float s = 0.0f;
  for (int t = 0; t < nt; ++t) {
    float* row = net->NetinFloatRow(t, p);
    if (!row) break;
    s += row[fi];
    row[fi] = 0.0f;
  }
  return s;
}

// the sums of the task rows into the unit's deltas, after all senders
inline void NetinPost(LeabraUnit* u, LeabraNetwork* net) {
  const int fi = u->flat_idx;
  // each unit reads and clears its own entries; fixed-point sends from the calling thread
  // write row 0 too, threaded sends every task's row (all rows are clear after each post)
  const int nt = net->netin_sent_threaded ? net->NetinRows() : 1;
  if (net->NetinPerPrjn()) {
    for (int p = 0; p < u->recv.size; ++p) {
      LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(u->recv.FastEl(p));
      const float s = TakeRows(net, p, fi, nt);
      rg->net_delta = s;
      LeabraConSpec* cs = LeabraConSpec::FromSpec(rg->GetConSpec());
      if (cs && cs->inhib) u->g_i_delta += s;
      else u->net_delta += s;
    }
    return;
  }
  if (!net->netin_fixed && !net->netin_sent_threaded) return;   // the deltas are already in the unit
  u->net_delta = TakeRows(net, 0, fi, nt);
}

// ---------------------------------------------------------------- activation averages

// the receiving layer of a sending group that takes part in learning, else null
inline LeabraLayer* LiveRecvLayer(LeabraSendCons* sg) {
  if (sg->size <= 0 || !sg->prjn) return nullptr;
  Layer* rl = sg->prjn->layer;
  if (!rl || rl->lesioned() || !rl->InheritsFrom(LeabraLayer::StatTypeDef())) return nullptr;
  return static_cast<LeabraLayer*>(rl);
}

inline void SRAvg(LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) {
  LeabraLayer* lay = net->LayerOfUnit(u);
  if (!lay) return;
  const CtSRAvgVals& sv = lay->sravg_vals;
  if (sv.state == CtSRAvgVals::NO_SRAVG) return;
  const LeabraActAvgSpec& aa = s.act_avg;
  const int rule = net->learn_rule;
  float v;
  if (aa.use_nd || rule == LeabraNetwork::LEABRA_CHL || rule == LeabraNetwork::CTLEABRA_CAL) {
    v = u->act_nd;
  } else {
    v = u->act_lrn;
    if (s.act_fun == LeabraUnitSpec::SPIKE) v *= s.spike.eq_gain;
  }
  bool do_s = false;
  if (rule == LeabraNetwork::CTLEABRA_XCAL_C) {
    u->avg_ss += (v - u->avg_ss) * aa.ss_dt;
    const float d = (u->avg_ss - u->avg_s) * aa.s_dt;
    u->avg_s += d;
    u->davg += (d - u->davg) * net->ct_lrn_trig.davg_dt;
    u->avg_m += (u->avg_s - u->avg_m) * aa.m_dt;
    u->avg_l += (u->avg_m - u->avg_l) * (u->avg_m > u->avg_l ? aa.l_up_dt : aa.l_dn_dt);
  } else {
    // running means over the steps counted so far this trial
    auto run = [v](float& avg, float n) { avg = n <= 1.0f ? v : ((n - 1.0f) * avg + v) / n; };
    if (sv.state == CtSRAvgVals::SRAVG_M || sv.state == CtSRAvgVals::SRAVG_SM) run(u->avg_m, sv.m_sum);
    if (sv.state == CtSRAvgVals::SRAVG_S || sv.state == CtSRAvgVals::SRAVG_SM) {
      run(u->avg_s, sv.s_sum);
      do_s = true;
    }
  }
  if ((rule == LeabraNetwork::CTLEABRA_CAL || net->ct_sravg.force_con) && net->train_mode != Network::TEST) {
    for (int g = 0; g < u->send.size; ++g) {
      LeabraSendCons* sg = static_cast<LeabraSendCons*>(u->send.FastEl(g));
      LeabraLayer* rl = LiveRecvLayer(sg);
      if (!rl) continue;
      LeabraLayerSpec* ls = rl->GetLeabraLayerSpec();
      if (!ls || !ls->Compute_SRAvg_Test(rl, net)) continue;
      if (LeabraConSpec* cs = LeabraConSpec::FromSpec(sg->GetConSpec())) cs->Compute_SRAvg(sg, u, net, do_s);
    }
  }
}

// ---------------------------------------------------------------- the settling measure

inline float MaxDa(const LeabraUnitSpec& s, const LeabraUnit* u, const LeabraNetwork* net) {
  switch (s.maxda.val) {
    case MaxDaSpec::NO_MAX_DA: return 0.0f;
    case MaxDaSpec::DA_ONLY: return std::fabs(u->da);
    case MaxDaSpec::INET_ONLY: return std::fabs(s.maxda.inet_scale * u->I_net);
    case MaxDaSpec::INET_DA: {
      const LeabraLayer* l = net->LayerOfUnit(u);
      const float lay_avg = l ? l->acts.avg : 0.0f;
      if (s.maxda.lay_avg_thr >= lay_avg) return std::fabs(s.maxda.inet_scale * u->I_net);
      return std::fabs(u->da);
    }
  }
  return 0.0f;
}

// a unit's spec when it is exactly LeabraUnitSpec, else null; the units of a layer share
// their spec, so the type is looked at once per run of units
class PlainSpecOf {
 public:
  LeabraUnitSpec* operator()(UnitSpec* us) {
    if (us != last_) {
      last_ = us;
      plain_ = us && typeid(*us) == typeid(LeabraUnitSpec) ? static_cast<LeabraUnitSpec*>(us) : nullptr;
    }
    return plain_;
  }

 private:
  UnitSpec* last_ = nullptr;
  LeabraUnitSpec* plain_ = nullptr;
};

}  // namespace leabra_steps

/*
 * Holds the parameter side of a Leabra unit: default values, the values and lookup tables derived
 * from them, noise draws, net-input scaling and the sending of net-input changes. The parameters
 * are the source, and BuildTables and UpdateDerived recompute what depends on them, so a change to
 * act, act_lrn or e_rev has to be followed by both. Per-unit steps keep their results in the
 * LeabraUnit passed in and read phase, cycle and random-step state from the network. Receiving
 * scales must be computed before the senders copy them. The registration at the end exposes
 * members and methods by name to the type system.
 */
#include "LeabraUnitSpec.h"
#include "SmartRefReg.h"
#include "TypeRegRef.h"

#include <algorithm>
#include <cmath>

#include "DataTable.h"
#include "Layer.h"
#include "LeabraLayer.h"
#include "LeabraBiasSpec.h"
#include "LeabraCon.h"
#include "LeabraConSpec.h"
#include "LeabraNetwork.h"
#include "LeabraRecvCons.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "LeabraUnitSteps.h"
#include "float_CircBuffer.h"
#include "NetinFix.h"
#include "Projection.h"
#include "taMisc.h"
#include "UnitRnd.h"

// Initialize stores the address of this byte in family_tag. The mark is the address, so the value
// 0 carries no meaning.
const char LeabraUnitSpec::kFamilyTag = 0;

// Gives null both for a null spec and for one of another type. The static_cast is valid only
// because InheritsFrom has already confirmed the type, so keep the test in front of it.
LeabraUnitSpec* LeabraUnitSpec::FromOtherSpec(UnitSpec* us) {
  return us && us->InheritsFrom(StatTypeDef()) ? static_cast<LeabraUnitSpec*>(us) : nullptr;
}

// Sets the types this spec works with and the choices that Defaults_init leaves alone. act and
// act_lrn are not assigned here, so the tables and the derived values start from whatever those
// two members were constructed with.
void LeabraUnitSpec::Initialize() {
  family_tag = &kFamilyTag;
  min_obj_type = LeabraUnit::StatTypeDef();
  bias_con_type = LeabraCon::StatTypeDef();
  bias_spec.SetBaseType(LeabraBiasSpec::StatTypeDef());
  act_fun = NOISY_XX1;
  act_lrn_on = false;
  noise_type = NO_NOISE;
  // The distribution is filled in even though noise_type starts as NO_NOISE, so turning noise on
  // later already has a Gaussian of mean 0 and variance 0.001 to draw from.
  noise.type = Random::GAUSSIAN;
  noise.mean = 0.0;
  noise.var = 0.001;
  Defaults_init();
  BuildTables();
}

// Each parameter set has its own pair of tables: the activation lookup and the Gaussian used to
// make it. The learning pair is built even while act_lrn_on is false. Call this after any change
// to act or act_lrn, or lookups keep following the old curve.
void LeabraUnitSpec::BuildTables() {
  CreateNXX1Fun(act, nxx1_fun, noise_conv);
  CreateNXX1Fun(act_lrn, lrn_nxx1_fun, lrn_noise_conv);
}

// Resets only the ranges, conductances, reversal potentials, initial values and hysteresis
// constants listed here. Because act and act_lrn are not touched, the tables stay valid and only
// the threshold differences need refreshing.
void LeabraUnitSpec::Defaults_init() {
  sse_tol = 0.5f;
  clamp_range.Set(0.0f, 0.95f);
  vm_range.Set(0.0f, 2.0f);
  g_bar.e = 1.0f;
  g_bar.l = 0.1f;
  g_bar.i = 1.0f;
  g_bar.h = 0.01f;
  g_bar.a = 0.03f;
  e_rev.e = 1.0f;
  e_rev.l = 0.3f;
  e_rev.i = 0.25f;
  e_rev.h = 1.0f;
  e_rev.a = 0.0f;
  v_m_init.type = Random::NONE;
  // The same 0.3 as the leak reversal potential set above, so a unit at this mean feels no leak
  // current. BioParams keeps the two equal as well; change them together if units are to start at
  // rest.
  v_m_init.mean = 0.3;
  v_m_init.var = 0.0;
  act_init.type = Random::NONE;
  act_init.mean = 0.0;
  act_init.var = 0.0;
  hyst.b_inc_dt = 0.05f;
  hyst.b_dec_dt = 0.05f;
  hyst.a_thr = 0.8f;
  hyst.d_thr = 0.7f;
  // Has to follow the e_rev assignments, because the differences are computed from them.
  UpdateDerived();
}

// Caches the distance between each reversal potential and the firing threshold, which is the
// driving force of that channel when the membrane sits exactly at threshold. With a threshold of
// 0.5, e_rev.e = 1 gives 0.5 and e_rev.i = 0.25 gives -0.25. Rerun it whenever e_rev, act.thr or
// act_lrn.thr changes, since nothing here notices a stale value.
void LeabraUnitSpec::UpdateDerived() {
  auto sub = [](LeabraChannels& d, const LeabraChannels& r, float thr) {
    d.e = r.e - thr;
    d.l = r.l - thr;
    d.i = r.i - thr;
    d.h = r.h - thr;
    d.a = r.a - thr;
  };
  sub(e_rev_sub_thr, e_rev, act.thr);
  // Learning has its own threshold but shares the reversal potentials, so only the subtracted
  // value differs from the line before.
  sub(lrn_e_rev_sub_thr, e_rev, act_lrn.thr);
  // These three are threshold minus reversal, the opposite sign of the channel tables above. At a
  // threshold of 0.5 and the default potentials, the inhibitory one is 0.25 and the excitatory one
  // is -0.5, so swapping one form for the other flips the sign of a threshold equation.
  thr_sub_e_rev_i = act.thr - e_rev.i;
  thr_sub_e_rev_e = act.thr - e_rev.e;
  lrn_thr_sub_e_rev_e = act_lrn.thr - e_rev.e;
}

// Copies the parameters one by one and then recomputes everything derived from them. A parameter
// added to the class has to be added to this list too, or copies of a spec silently keep their old
// value for it.
void LeabraUnitSpec::Copy_(const LeabraUnitSpec& cp) {
  act_fun = cp.act_fun;
  act = cp.act;
  act_lrn_on = cp.act_lrn_on;
  act_lrn = cp.act_lrn;
  spike = cp.spike;
  spike_misc = cp.spike_misc;
  opt_thresh = cp.opt_thresh;
  maxda = cp.maxda;
  clamp_range = cp.clamp_range;
  vm_range = cp.vm_range;
  v_m_init = cp.v_m_init;
  act_init = cp.act_init;
  dt = cp.dt;
  act_avg = cp.act_avg;
  g_bar = cp.g_bar;
  e_rev = cp.e_rev;
  hyst = cp.hyst;
  acc = cp.acc;
  adapt = cp.adapt;
  depress = cp.depress;
  syn_delay = cp.syn_delay;
  cifer = cp.cifer;
  da_mod = cp.da_mod;
  noise_type = cp.noise_type;
  noise = cp.noise;
  noise_adapt = cp.noise_adapt;
  noise_sched = cp.noise_sched;
  // The tables and threshold differences are not copied but rebuilt, so they match the parameters
  // just taken over whatever state the source's own tables were in.
  BuildTables();
  UpdateDerived();
}

// Brings the spec back into a consistent state after its members have been edited: the base class
// first, then the nested parameter objects, then the tables and differences computed from them.
void LeabraUnitSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Spiking always runs with the midpoint option, so a false set by the user is overridden on each
  // edit. It is set before dt runs its own update below, so that update sees the final value.
  // Switching back to a rate code does not clear it.
  if (act_fun == SPIKE) dt.midpoint = true;
  clamp_range.UpdateAfterEdit_NoGui();
  vm_range.UpdateAfterEdit_NoGui();
  depress.UpdateAfterEdit_NoGui();
  noise_sched.UpdateAfterEdit_NoGui();
  spike.UpdateAfterEdit_NoGui();
  spike_misc.UpdateAfterEdit_NoGui();
  adapt.UpdateAfterEdit_NoGui();
  dt.UpdateAfterEdit_NoGui();
  act_avg.UpdateAfterEdit_NoGui();
  noise_adapt.UpdateAfterEdit_NoGui();
  // An edit to act, act_lrn or e_rev reaches the running computation only through these two calls.
  // They run on every edit, whichever member was changed.
  BuildTables();
  UpdateDerived();
}

// Returns the noise to add for this unit, scaled by the chosen mode, while u->noise keeps the
// unscaled base value. Depending on trial_fixed the base is either reused or drawn afresh.
float LeabraUnitSpec::Compute_Noise(LeabraUnit* u, LeabraNetwork* net) {
  float base;
  if (noise_adapt.trial_fixed) {
    // The base was drawn by Trial_NoiseInit, so that has to run at the start of the trial;
    // otherwise the unit goes on using whatever value it still holds.
    base = u->noise;
  } else {
    // The draw is identified by the network seed, the unit's flat index and a step number obtained
    // for this unit, and no shared generator is passed in.
    base = (float)UnitRnd::Gen(noise, net->rnd_seed, u->flat_idx, net->NextRndStepOf(u));
    // Stored before any scaling. If the scaled value were kept instead, the field would change
    // meaning with the mode, and a base reused over a trial would have the factor applied again
    // and again.
    u->noise = base;
  }
  switch (noise_adapt.mode) {
    case NoiseAdaptSpec::FIXED_NOISE: return base;
    // The schedule multiplies the drawn value itself, not the variance. A schedule value of 0.5
    // halves the noise, which makes its variance a quarter.
    case NoiseAdaptSpec::SCHED_CYCLES: return base * noise_sched.GetVal(net->cycle);
    case NoiseAdaptSpec::SCHED_EPOCHS: return base * noise_sched.GetVal(net->epoch);
    // The higher the PVLV value, the smaller the noise. With pvlv_pvi = 0.5 and min_pct_c = 0.8
    // the factor is 1 - 0.4 = 0.6; at pvlv_pvi = 0 the base passes through unchanged.
    case NoiseAdaptSpec::PVLV_PVI: return base * (1.0f - net->pvlv_pvi * noise_adapt.min_pct_c);
    case NoiseAdaptSpec::PVLV_LVE: return base * (1.0f - net->pvlv_lve * noise_adapt.min_pct_c);
    case NoiseAdaptSpec::PVLV_MIN:
      // Taking the smaller of the two values means that noise drops substantially only when both
      // are high. For 0.9 and 0.2 with min_pct_c = 0.5, the factor is 1 - 0.2 * 0.5 = 0.9.
      return base * (1.0f - std::min(net->pvlv_pvi, net->pvlv_lve) * noise_adapt.min_pct_c);
  }
  // Reached only for a mode value outside the cases above, which then gets unscaled noise.
  return base;
}

// Draws the one noise value that Compute_Noise reuses for the whole trial when trial_fixed is set.
void LeabraUnitSpec::Trial_NoiseInit(LeabraUnit* u, LeabraNetwork* net) {
  // In each of these cases u->noise is left as it is, not zeroed. Without trial_fixed a draw here
  // would be wasted, since Compute_Noise replaces it; with k_pos_noise the trial draw is not
  // wanted either.
  if (noise_type == NO_NOISE || !noise_adapt.trial_fixed || noise_adapt.k_pos_noise || noise.type == Random::NONE)
    return;
  // Uses the network's current step directly, where the per-cycle draw asks NextRndStepOf for one.
  // A single value per unit is enough here.
  u->noise = (float)UnitRnd::Gen(noise, net->rnd_seed, u->flat_idx, net->rnd_step);
}

// Checks the configuration and also repairs it: when dopamine modulation is on and i_thr still
// includes the a and h currents, the spec itself is changed. Running a check can therefore alter
// act.
void LeabraUnitSpec::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  if (taMisc::CheckError(da_mod.on && act.i_thr != LeabraActFunExSpec::NO_AH, quiet, ok,
                         "da_mod is on but act.i_thr != NO_AH -- this is generally required for da modulation to "
                         "work properly as it operates through the a & h currents, and including them in i_thr "
                         "computation leads to less clean modulation effects -- I set this for you in spec:",
                         name)) {
    // Marks act as this spec's own setting before it is changed, so that a value inherited from a
    // parent spec does not replace the correction.
    SetUnique("act", true);
    act.i_thr = LeabraActFunExSpec::NO_AH;
  }
}

// Converts parameters in biological units into the normalised ones used by the model. Time,
// voltage and current each have a norm, and the norms for conductance and capacitance follow from
// them. With the registered defaults the results for leak, excitation and inhibition are
// conductances of 0.1, 1 and 1 and reversal potentials of 0.3, 1 and 0.25, the same as in
// Defaults_init. act_fun is not changed.
void LeabraUnitSpec::BioParams(bool gelin, float norm_sec, float norm_volt, float volt_off, float norm_amp,
                               float C_pF, float gbar_l_nS, float gbar_e_nS, float gbar_i_nS, float erev_l_mV,
                               float erev_e_mV, float erev_i_mV, float act_thr_mV, float spk_thr_mV,
                               float exp_slope_mV, float adapt_dt_time_ms, float adapt_vm_gain_nS,
                               float adapt_spk_gain_nA) {
  // Conductance is current over voltage: 1e-8 A over 0.1 V is 1e-7 S, so one normalised unit is
  // 100 nS and a leak of 10 nS becomes 0.1.
  const float Gn = norm_amp / norm_volt;
  // Capacitance is time times current over voltage: 0.001 * 1e-8 / 0.1 = 1e-10 F, so one
  // normalised unit is 100 pF.
  const float Cn = norm_sec * norm_amp / norm_volt;
  // For absolute potentials: millivolts to volts, shifted by the offset, then divided by the norm.
  // With an offset of -0.1 and a norm of 0.1, -100 mV maps to 0, -70 mV to 0.3 and 0 mV to 1.
  auto V = [&](float mv) { return (mv * 0.001f - volt_off) / norm_volt; };
  vm_range.Set(0.0f, 2.0f);
  dt.d_vm_max = 100.0f;
  // The update rate is the inverse of the normalised capacitance, so a larger cell reacts more
  // slowly: 281 pF is 2.81 units and gives about 0.356. With gelin set, this value is replaced
  // further down.
  dt.vm = 1.0f / (C_pF * 1.0e-12f / Cn);
  g_bar.l = gbar_l_nS * 1.0e-9f / Gn;
  g_bar.e = gbar_e_nS * 1.0e-9f / Gn;
  g_bar.i = gbar_i_nS * 1.0e-9f / Gn;
  e_rev.l = V(erev_l_mV);
  e_rev.e = V(erev_e_mV);
  e_rev.i = V(erev_i_mV);
  // After a spike the membrane returns to the leak reversal potential, which is also the starting
  // value set on the next line. Both read e_rev.l and so must come after it is assigned.
  spike_misc.vm_r = e_rev.l;
  v_m_init.mean = e_rev.l;
  act.thr = V(act_thr_mV);
  spike_misc.spk_thr = V(spk_thr_mV);
  // The slope is a difference between potentials, not a position on the scale, so the offset is
  // left out: 2 mV becomes 0.02. Passing it through V would add the offset by mistake.
  spike_misc.exp_slope = exp_slope_mV * 0.001f / norm_volt;
  // The time constant is first expressed in units of norm_sec and then inverted into a rate: 144
  // ms is 144 units and gives about 0.0069 per step.
  adapt.dt = 1.0f / (adapt_dt_time_ms * 0.001f / norm_sec);
  adapt.vm_gain = adapt_vm_gain_nS * 1.0e-9f / Gn;
  // This gain is a current, so it is divided by norm_amp and not by the conductance norm: 0.0805
  // nA over 1e-8 A is 0.00805.
  adapt.spike_gain = adapt_spk_gain_nA * 1.0e-9f / norm_amp;
  // The rate-code settings override the membrane rate computed from the capacitance, so this block
  // has to stay after that assignment. The conductances, potentials and spiking values keep their
  // converted form.
  if (gelin) {
    dt.vm = 0.3f;
    act.gain = 100.0f;
    act.gelin = true;
  }
  // The threshold, the reversal potentials and perhaps the gain have changed, so the tables and
  // threshold differences must be recomputed before the spec is used.
  UpdateAfterEdit();
}

// Restricts child specs to this family once the base class has set up its links.
void LeabraUnitSpec::InitLinks() {
  inherited::InitLinks();
  children.SetBaseType(LeabraUnitSpec::StatTypeDef());
  // The element type is taken from the actual object, so a derived spec creates children of its
  // own type by default, while the base type above still admits any LeabraUnitSpec.
  children.el_typ = GetTypeDef();
}

namespace {

// sends d through every sending group whose receiving layer takes input
void SendAll(LeabraUnit* u, LeabraNetwork* net, int thread_no, float d) {
  for (int g = 0; g < u->send.size; ++g) {
    // The cast is unchecked: every sending group of the unit has to be a LeabraSendCons.
    LeabraSendCons* sg = static_cast<LeabraSendCons*>(u->send.FastEl(g));
    Layer* rl = sg->prjn ? sg->prjn->layer : nullptr;
    // A group without connections, without a projection or leading to a lesioned layer has nowhere
    // to deliver to. The null test on the layer must come before the call to lesioned.
    if (sg->size <= 0 || !rl || rl->lesioned()) continue;
    // a hard-clamped layer ignores its input this settle
    if (rl->InheritsFrom(LeabraLayer::StatTypeDef()) && static_cast<LeabraLayer*>(rl)->hard_clamped) continue;
    sg->Send_NetinDelta(net, thread_no, d);
  }
}

}  // namespace

// Decides whether the unit has a change to send and, if so, puts it in d. The caller reads d only
// after a true result.
bool LeabraUnitSpec::TakeSendDelta(LeabraUnit* u, float& d) const { return leabra_steps::TakeSendDelta(*this, u, d); }

// Sends the change in the unit's activation, not the activation itself, and only when
// TakeSendDelta reports one. Receivers see the sum once Send_NetinDelta_Post and
// Compute_NetinInteg have run, so sending has to finish first.
void LeabraUnitSpec::Send_NetinDelta(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  // A negative number means that the caller has no task of its own, as with the registered default
  // of -1. When net input is kept per projection, such a call uses row 0; otherwise the negative
  // number is passed on as it is.
  if (thread_no < 0 && net->NetinPerPrjn()) thread_no = 0;
  float d;
  const bool sent = TakeSendDelta(u, d);
  if (sent) SendAll(u, net, thread_no, d);
  // each unit marks only its own entry; the network counts them after the run, so the
  // sending percentage is the same whichever tasks sent
  net->NoteSent(u->flat_idx, sent);
}

// Gathers for one receiving unit what the senders' tasks have left for it, so it belongs after all
// sending of the cycle.
void LeabraUnitSpec::Send_NetinDelta_Post(LeabraUnit* u, LeabraNetwork* net) { leabra_steps::NetinPost(u, net); }

// Works in two passes over the receiving groups. The first lets each connection spec set the
// group's scale and adds up the relative weights, separately for excitation and inhibition; the
// second divides each scale by the sum of its kind. Two excitatory groups with rel 1 and 3 are
// both divided by 4, whatever the inhibitory groups hold. Since the second pass divides in place,
// the first has to set scale_eff anew on every call.
void LeabraUnitSpec::Compute_NetinScale(LeabraUnit* u, LeabraNetwork* net, float savg) {
  const bool plus = net->phase == LeabraNetwork::PLUS_PHASE;
  // Both passes use this same filter, so the groups that are divided are exactly those that were
  // summed. It also fills in cs, which may be null when the result is false.
  auto active = [](LeabraRecvCons* rg, LeabraConSpec*& cs) {
    Layer* from = rg->prjn ? rg->prjn->from.ptr() : nullptr;
    cs = LeabraConSpec::FromSpec(rg->GetConSpec());
    return rg->size > 0 && from && !from->lesioned() && cs;
  };
  float sum_rel_e = 0.0f, sum_rel_i = 0.0f;
  for (int p = 0; p < u->recv.size; ++p) {
    LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(u->recv.FastEl(p));
    LeabraConSpec* cs;
    if (!active(rg, cs)) continue;
    Layer* from = rg->prjn->from.ptr();
    float sa = savg;
    // A negative savg asks for the sending layer's own expected activity: kwta.pct for a Leabra
    // layer, or 0.25 for any other. A value of zero or more is used for every projection alike.
    if (sa < 0.0f) sa = from->InheritsFrom(LeabraLayer::StatTypeDef()) ? static_cast<LeabraLayer*>(from)->kwta.pct : 0.25f;
    cs->Compute_NetinScale(rg, from, sa, plus);
    (cs->inhib ? sum_rel_i : sum_rel_e) += cs->GetWtScale(plus).rel;
  }
  // Holds only the excitatory sum, and is 0 when the unit has no active excitatory input.
  u->net_scale = sum_rel_e;
  // Without a bias connection of its own, the unit keeps its earlier bias_scale.
  if (u->bias.size > 0 && u->bias.OwnCons() && u->bias.NConVars() > 0) {
    LeabraConSpec* bs = LeabraConSpec::FromSpec(bias_spec.SPtr());
    u->bias_scale = bs ? bs->wt_scale.abs : 1.0f;
    // Divides the bias by the number of receiving connections, so that it weighs about as much as
    // one of them: an abs of 1 with 100 connections gives 0.01. With no connections the scale
    // stays undivided, which avoids a division by zero.
    if (u->n_recv_cons > 0) u->bias_scale /= (float)u->n_recv_cons;
  }
  float ctxt = 0.0f;
  for (int p = 0; p < u->recv.size; ++p) {
    LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(u->recv.FastEl(p));
    LeabraConSpec* cs;
    if (!active(rg, cs)) continue;
    if (cs->inhib) {
      // If every relative weight of this kind is 0, the sum is 0 and the scales are left
      // undivided.
      if (sum_rel_i > 0.0f) rg->scale_eff /= sum_rel_i;
    } else {
      if (sum_rel_e > 0.0f) rg->scale_eff /= sum_rel_e;
      // Added after the division, so ctxt is the normalised share of the context projections.
      // Inhibitory groups never count towards it.
      if (cs->IsTICtxtCon()) ctxt += rg->scale_eff;
    }
  }
  // the context input keeps its size when the phases scale it differently
  if (act.rescale_ctxt && u->ctxt_scale > 0.0f) {
    // If the context share falls from 0.5 to 0.25, the stored act_ctxt is halved to match. When
    // the new share is 0, act_ctxt is left alone, because multiplying by 0 would erase it for
    // later phases.
    if (ctxt > 0.0f) u->act_ctxt *= ctxt / u->ctxt_scale;
  }
  // Remembered for the next call even when rescaling is off. A stored 0 makes that next call skip
  // the rescaling, so there is never a division by zero.
  u->ctxt_scale = ctxt;
}

// Each sending group fetches the scale worked out on the receiving side. Run it only after
// Compute_NetinScale has finished for all receiving units, or senders go on using the scales of an
// earlier phase.
void LeabraUnitSpec::Compute_NetinScale_Senders(LeabraUnit* u, LeabraNetwork* net) {
  for (int g = 0; g < u->send.size; ++g) static_cast<LeabraSendCons*>(u->send.FastEl(g))->SetScaleFmRecv(net);
}

TA_SMARTREF_REG(LeabraUnitSpecRef, "NO_INSTANCE SMART_POINTER");

// The strings here are what scripts, saved projects and the interface see. Options such as
// CONDSHOW_ON_act_fun:SPIKE refer to members and enum labels by name, so renaming one means
// changing these strings too; the compiler does not check them.
TA_TYPE_REG(LeabraUnitSpec, UnitSpec, "Leabra unit specifications, point-neuron approximation",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra ") {
  reg.Enum<LeabraUnitSpec::ActFun>("ActFun", {{"NOISY_XX1", 0, "x over x plus 1 convolved with Gaussian noise (noise is nvar)"},
                                              {"SPIKE", 1, "discrete spiking activations (spike when > thr) -- default params produce adaptive exponential (AdEx) model"},
                                              {"NOISY_LINEAR", 2, "simple linear output function (still thresholded) convolved with Gaussian noise (noise is nvar)"},
                                              {"XX1", 3, "x over x plus 1, hard threshold, no noise convolution"},
                                              {"LINEAR", 4, "simple linear output function (still thesholded)"}});
  reg.Enum<LeabraUnitSpec::NoiseType>("NoiseType", {{"NO_NOISE", 0, "no noise added to processing"},
                                                    {"VM_NOISE", 1, "noise in the value of v_m (membrane potential)"},
                                                    {"NETIN_NOISE", 2, "noise in the net input (g_e)"},
                                                    {"ACT_NOISE", 3, "noise in the activations"}});
  reg.Member(&LeabraUnitSpec::act_fun, "act_fun", "CAT_Activation", "activation function to use");
  reg.Member(&LeabraUnitSpec::act, "act", "CAT_Activation", "activation function parameters -- very important for determining the shape of the selected act_fun");
  reg.Member(&LeabraUnitSpec::act_lrn_on, "act_lrn_on", "CAT_Activation", "use separate parameters for the activation that enters XCAL learning");
  reg.Member(&LeabraUnitSpec::act_lrn, "act_lrn", "CAT_Activation CONDSHOW_ON_act_lrn_on", "learning activation function parameters -- only used by XCAL learning, never by CHL");
  reg.Member(&LeabraUnitSpec::spike, "spike", "CAT_Activation CONDSHOW_ON_act_fun:SPIKE", "spiking function specs (only for act_fun = SPIKE)");
  reg.Member(&LeabraUnitSpec::spike_misc, "spike_misc", "CAT_Activation CONDSHOW_ON_act_fun:SPIKE", "misc extra spiking function specs (only for act_fun = SPIKE)");
  reg.Member(&LeabraUnitSpec::opt_thresh, "opt_thresh", "CAT_Learning",
             "optimization thresholds for speeding up processing when units are basically inactive");
  reg.Member(&LeabraUnitSpec::maxda, "maxda", "CAT_Activation", "maximum change in activation (da) computation -- regulates settling");
  reg.Member(&LeabraUnitSpec::clamp_range, "clamp_range", "CAT_Activation", "range of clamped activation values (min, max, 0, .95 std), don't clamp to 1 because acts can't reach this value");
  reg.Member(&LeabraUnitSpec::vm_range, "vm_range", "CAT_Activation", "membrane potential range (min, max, 0-2 for normalized)");
  reg.Member(&LeabraUnitSpec::v_m_init, "v_m_init", "CAT_Activation", "what to initialize the membrane potential to (mean = .3, var = 0 std)");
  reg.Member(&LeabraUnitSpec::act_init, "act_init", "CAT_Activation", "what to initialize the activation to (mean = 0 var = 0 std)");
  reg.Member(&LeabraUnitSpec::dt, "dt", "CAT_Activation", "time constants (rate of updating): membrane potential (vm) and net input (net)");
  reg.Member(&LeabraUnitSpec::act_avg, "act_avg", "CAT_Activation", "time constants (rate of updating) for computing activation averages -- used in XCAL learning rules");
  reg.Member(&LeabraUnitSpec::g_bar, "g_bar", "CAT_Activation", "[Defaults: 1, .1, 1, .1, .5] maximal conductances for channels");
  reg.Member(&LeabraUnitSpec::e_rev, "e_rev", "CAT_Activation", "[Defaults: 1, .3, .25, 1, 0] reversal potentials for each channel");
  reg.Member(&LeabraUnitSpec::hyst, "hyst", "CAT_Activation", "[Default: on, b_dt = .05, a_thr = .8, d_thr = .7, g_dt = .1] hysteresis (excitatory) v-gated chan (Ca2+, NMDA)");
  reg.Member(&LeabraUnitSpec::acc, "acc", "CAT_Activation", "[Default: on, b_dt = .01, a_thr = .5, d_thr = .1, g_dt = .1] accomodation (inhibitory) v-gated chan (K+)");
  reg.Member(&LeabraUnitSpec::adapt, "adapt", "CAT_Activation", "activation-driven adaptation factor that drives spike rate adaptation dynamics based on both sub- and supra-threshold membrane potentials");
  reg.Member(&LeabraUnitSpec::depress, "depress", "CAT_Activation", "depressing synapses specs -- multiplies activation value by a spike amplitude/probability value that depresses with use and recovers exponentially");
  reg.Member(&LeabraUnitSpec::syn_delay, "syn_delay", "CAT_Activation", "synaptic delay -- if active, activation sent to other units is delayed by a given amount");
  reg.Member(&LeabraUnitSpec::cifer, "cifer", "CAT_Learning", "cortical information flow via extra-granular routing parameters -- thalamic drive of superficial and deep (layer 5b) activations");
  reg.Member(&LeabraUnitSpec::da_mod, "da_mod", "CAT_Learning", "da modulation of activations (for da-based learning, and other effects)");
  reg.Member(&LeabraUnitSpec::noise_type, "noise_type", "CAT_Activation", "where to add random noise in the processing (if at all)");
  reg.Member(&LeabraUnitSpec::noise, "noise", "CONDSHOW_OFF_noise_type:NO_NOISE CAT_Activation", "distribution parameters for random added noise");
  reg.Member(&LeabraUnitSpec::noise_adapt, "noise_adapt", "CONDSHOW_OFF_noise_type:NO_NOISE CAT_Activation", "how to adapt the noise variance (var) value");
  reg.Member(&LeabraUnitSpec::noise_sched, "noise_sched", "CONDSHOW_OFF_noise_type:NO_NOISE CAT_Activation", "schedule of noise variance over settling cycles or epochs");
  // The four tables are neither saved nor inherited, because BuildTables makes them again from act
  // and act_lrn.
  reg.Member(&LeabraUnitSpec::nxx1_fun, "nxx1_fun", "HIDDEN NO_SAVE NO_INHERIT CAT_Activation", "convolved gaussian and x/x+1 function as lookup table");
  reg.Member(&LeabraUnitSpec::noise_conv, "noise_conv", "HIDDEN NO_SAVE NO_INHERIT CAT_Activation", "gaussian for convolution");
  reg.Member(&LeabraUnitSpec::lrn_nxx1_fun, "lrn_nxx1_fun", "HIDDEN NO_SAVE NO_INHERIT CAT_Activation", "convolved gaussian and x/x+1 function as lookup table -- for learning act_lrn");
  reg.Member(&LeabraUnitSpec::lrn_noise_conv, "lrn_noise_conv", "HIDDEN NO_SAVE NO_INHERIT CAT_Activation", "gaussian for convolution -- for learning act_lrn");
  reg.Method(&LeabraUnitSpec::Compute_Conduct, "Compute_Conduct", "CAT_Activation", "compute input conductance values in the gc variables", {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_Vm, "Compute_Vm", "CAT_Activation", "compute the membrane potential from input conductances", {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_ActFmVm, "Compute_ActFmVm", "CAT_Activation", "compute the activation from membrane potential", {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_ActFmVm_rate, "Compute_ActFmVm_rate", "CAT_Activation", "compute the activation from membrane potential -- rate code functions", {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_ActLrnFmVm_rate, "Compute_ActLrnFmVm_rate", "CAT_Activation", "compute the learning activation from membrane potential -- rate code functions", {"u", "net"});
  // This helper is used for methods that take arguments by reference, such as the parameter set
  // and the table here or the has_targ result of Compute_M2SSE.
  RegRefMethod(reg, &LeabraUnitSpec::Compute_ActValFmVmVal_rate_impl, "Compute_ActValFmVmVal_rate_impl", "CAT_Activation", "raw activation function with the given parameters and noisy XX1 table: computes an activation value from given value subtracted from its relevant threshold value", {"val_sub_thr", "act_spec", "nxx1_fl"});
  RegRefMethod(reg, &LeabraUnitSpec::CreateNXX1Fun, "CreateNXX1Fun", "CAT_Activation", "create convolved gaussian and x/x+1 function lookup tables from the given parameters", {"act_spec", "nxx1_fl", "noise_fl"});
  reg.Method(&LeabraUnitSpec::Compute_ActValFmVmVal_rate, "Compute_ActValFmVmVal_rate", "CAT_Activation", "raw activation function: computes an activation value from given value subtracted from its relevant threshold value", {"val_sub_thr"});
  reg.Method(&LeabraUnitSpec::Compute_ActFmVm_spike, "Compute_ActFmVm_spike", "CAT_Activation", "compute the activation from membrane potential -- discrete spiking", {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_ClampSpike, "Compute_ClampSpike", "CAT_Activation", "compute spiking activation according to spike.clamp_type with given probability (typically spike.clamp_max_p * u->ext)", {"u", "net", "spike_p"});
  reg.Method(&LeabraUnitSpec::Compute_HardClamp, "Compute_HardClamp", "CAT_Activation", "force units to external values provided by environment", {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_HardClampNoClip, "Compute_HardClampNoClip", "CAT_Activation", "hard-clamp units without clipping values to clamp_range (use for second plus phase clamping to settled values)", {"u", "net"});
  reg.Method(&LeabraUnitSpec::ExtToComp, "ExtToComp", "CAT_Activation", "change external inputs to comparisons (remove input)", {"u", "net"});
  reg.Method(&LeabraUnitSpec::TargExtToComp, "TargExtToComp", "CAT_Activation", "change target & external inputs to comparisons (remove targ & input)", {"u", "net"});
  RegRefMethod(reg, &LeabraUnitSpec::Compute_M2SSE, "Compute_M2SSE", "CAT_Statistic", "compute sum squared error of act_m2 activation vs target (has_targ: the unit has a target)", {"u", "net", "has_targ"});
  reg.Method(&LeabraUnitSpec::Compute_IThresh, "Compute_IThresh", "CAT_Activation", "compute inhibitory value that would place unit directly at threshold", {"u", "net"});
  // Names and default strings are matched by position, eighteen of each, so an argument added to
  // BioParams needs an entry at the same place in both lists. As gelin defaults to true, a plain
  // call ends with dt.vm = 0.3.
  reg.Method(&LeabraUnitSpec::BioParams, "BioParams", "BUTTON CAT_Activation",
             "set parameters based on biologically-based values, using the AdEx model by default",
             {"gelin", "norm_sec", "norm_volt", "volt_off", "norm_amp", "C_pF", "gbar_l_nS", "gbar_e_nS", "gbar_i_nS",
              "erev_l_mV", "erev_e_mV", "erev_i_mV", "act_thr_mV", "spk_thr_mV", "exp_slope_mV", "adapt_dt_time_ms",
              "adapt_vm_gain_nS", "adapt_spk_gain_nA"},
             {"true", "0.001", "0.1", "-0.1", "1.0e-8", "281", "10", "100", "100", "-70", "0", "-75", "-50", "20", "2",
              "144", "4", "0.0805"});
  // Calling this from a script is not a pure query: unless trial_fixed is set, it draws a new
  // value and overwrites u->noise.
  reg.Method(&LeabraUnitSpec::Compute_Noise, "Compute_Noise", "CAT_Activation", "compute the noise value to add to the unit", {"u", "net"});
  reg.Method(&LeabraUnitSpec::Trial_NoiseInit, "Trial_NoiseInit", "CAT_Activation", "init trial-level noise -- ONLY called if noise_adapt.trial_fixed is set", {"u", "net"});
  // The default of -1 stands for a call outside the threaded passes, here and in the other entries
  // that take thread_no.
  reg.Method(&LeabraUnitSpec::Send_NetinDelta, "Send_NetinDelta", "CAT_Activation",
             "send netinput; sender based and only when act changes above a threshold", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnitSpec::Send_NetinDelta_Post, "Send_NetinDelta_Post", "CAT_Activation",
             "post-processing of sender-based net input: sums the per-task rows into the unit", {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_NetinInteg, "Compute_NetinInteg", "CAT_Activation", "integrate newly-computed netinput delta values into a resulting complete netinput value for the network (does time-averaging here)", {"u", "net", "thread_no"}, {"-1"});
  // The cast picks the overload that takes savg. The name is overloaded, so its address alone
  // would be ambiguous.
  reg.Method(static_cast<void (LeabraUnitSpec::*)(LeabraUnit*, LeabraNetwork*, float)>(&LeabraUnitSpec::Compute_NetinScale), "Compute_NetinScale", "CAT_Activation",
             "compute net input scaling values for the unit's receiving projections", {"u", "net", "savg"});
  reg.Method(&LeabraUnitSpec::Compute_NetinScale_Senders, "Compute_NetinScale_Senders", "CAT_Activation",
             "copy the receiving projections' net input scales to the sending groups", {"u", "net"});
  reg.Method(&LeabraUnitSpec::Init_ActAvg, "Init_ActAvg", "CAT_Activation", "initialize average activation values", {"u", "net"});
  reg.Method(&LeabraUnitSpec::SetLearnRule, "SetLearnRule", "CAT_Learning", "set current learning rule from the network", {"net"});
  reg.Method(&LeabraUnitSpec::SetCurLrate, "SetCurLrate", "CAT_Learning",
             "set current learning rate based on epoch", {"net", "epoch"});
  reg.Method(&LeabraUnitSpec::Compute_SRAvg, "Compute_SRAvg", "CAT_Learning",
             "compute sending-receiving activation product averages (CtLeabra_X/CAL)", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnitSpec::Compute_dWt_FirstPlus, "Compute_dWt_FirstPlus", "CAT_Learning",
             "compute weight change after first plus phase has been encountered", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnitSpec::Compute_dWt_Nothing, "Compute_dWt_Nothing", "CAT_Learning",
             "compute weight change after final nothing phase", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnitSpec::Compute_StableWeights, "Compute_StableWeights", "CAT_Learning",
             "compute the stable weights for connections that have separate stable weights", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnitSpec::Compute_NormErr, "Compute_NormErr", "CAT_Statistic",
             "compute normalized binary error -- called in Compute_NormErr", {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_MaxDa, "Compute_MaxDa", "CAT_Activation",
             "compute the maximum delta-activation (change in activation); used to control settling", {"u", "net"});
  reg.Method(&LeabraUnitSpec::TI_Compute_Deep5bAct, "TI_Compute_Deep5bAct", "CAT_LeabraTI",
             "compute deep 5b activations", {"u", "net"});
  reg.Method(&LeabraUnitSpec::TI_Compute_CtxtAct, "TI_Compute_CtxtAct", "CAT_LeabraTI",
             "compute context activations", {"u", "net"});
  reg.Method(&LeabraUnitSpec::TI_ClearContext, "TI_ClearContext", "CAT_TI", "clear the LeabraTI context state",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::Init_Netins, "Init_Netins", "CAT_Activation", "initialize the net input variables",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::DecayState, "DecayState", "CAT_Activation", "decay the activation state toward its initial values by the given proportion (0 no decay, 1 full decay)",
             {"u", "net", "decay"});
  reg.Method(&LeabraUnitSpec::Init_SpikeBuff, "Init_SpikeBuff", "CAT_Activation", "initialize the buffers of spike net input",
             {"u"});
  reg.Method(&LeabraUnitSpec::Init_ActBuff, "Init_ActBuff", "CAT_Activation", "initialize the buffer of activations for synaptic delay",
             {"u"});
  reg.Method(&LeabraUnitSpec::Trial_Init_Unit, "Trial_Init_Unit", "CAT_Activation", "trial-level initialization of the unit: decay, noise and send-receive averages",
             {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnitSpec::Trial_DecayState, "Trial_DecayState", "CAT_Activation", "decay the activation state at the start of a trial",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::Trial_Init_SRAvg, "Trial_Init_SRAvg", "CAT_Learning", "reset the send-receive activation averages at the start of a trial",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::Settle_Init_Unit, "Settle_Init_Unit", "CAT_Activation", "settle-level initialization of the unit: target flags, decay and net input scaling",
             {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnitSpec::Settle_Init_TargFlags, "Settle_Init_TargFlags", "CAT_Activation", "set the external input flags for the phase (targets are clamped in the plus phase)",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::Settle_DecayState, "Settle_DecayState", "CAT_Activation", "decay the activation state between phases",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_SelfReg_Cycle, "Compute_SelfReg_Cycle", "CAT_Activation", "compute the self-regulation (adaptation, depression) of one cycle",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_SelfReg_Trial, "Compute_SelfReg_Trial", "CAT_Activation", "compute the self-regulation (adaptation, depression) at the end of a trial",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_ActAdapt_Cycle_rate, "Compute_ActAdapt_Cycle_rate", "CAT_Activation", "compute the activation-based adaptation of one cycle -- rate code",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_ActAdapt_Cycle_spike, "Compute_ActAdapt_Cycle_spike", "CAT_Activation", "compute the activation-based adaptation of one cycle -- spiking",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_ActAdapt_Trial_rate, "Compute_ActAdapt_Trial_rate", "CAT_Activation", "compute the activation-based adaptation at the end of a trial -- rate code",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_Depress_Cycle, "Compute_Depress_Cycle", "CAT_Activation", "compute the synaptic depression of the spike amplitude for one cycle",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_Depress_Trial, "Compute_Depress_Trial", "CAT_Activation", "compute the synaptic depression of the spike amplitude at the end of a trial",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_MidMinus, "Compute_MidMinus", "CAT_Activation", "record the mid-minus activation (act_mid)",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_CycSynDep, "Compute_CycSynDep", "CAT_Activation", "compute the cycle-level synaptic depression of the unit's sending connections",
             {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnitSpec::PostSettle, "PostSettle", "CAT_Activation", "set the phase activation variables after settling",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_ActTimeAvg, "Compute_ActTimeAvg", "CAT_Activation", "update the long time-scale average activation act_avg from act_eq",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_DaMod_PlusPost, "Compute_DaMod_PlusPost", "CAT_Activation", "apply dopamine modulation to the plus-phase activation after settling",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::TI_Send_CtxtNetin, "TI_Send_CtxtNetin", "CAT_LeabraTI", "send the LeabraTI context net input",
             {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnitSpec::TI_Send_CtxtNetin_Post, "TI_Send_CtxtNetin_Post", "CAT_LeabraTI", "sum the LeabraTI context net input sent by the tasks into the unit",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::TI_Send_Deep5bNetin, "TI_Send_Deep5bNetin", "CAT_LeabraTI", "send the deep layer 5b net input",
             {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnitSpec::TI_Send_Deep5bNetin_Post, "TI_Send_Deep5bNetin_Post", "CAT_LeabraTI", "sum the deep layer 5b net input sent by the tasks into the unit",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::EncodeState, "EncodeState", "CAT_Learning", "encode the current state information after each trial (does nothing here; for subclasses)",
             {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_dWt_FirstMinus, "Compute_dWt_FirstMinus", "CAT_Learning", "compute weight change after the first minus phase has been encountered",
             {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnitSpec::Compute_dWt_Norm, "Compute_dWt_Norm", "CAT_Learning", "normalize the weight changes of the unit's receiving connections",
             {"u", "net", "thread_no"}, {"-1"});
  // Shared by the graph methods below, so that each gets the same menu and accepts a null table,
  // in which case new graph data is made.
  const char* gopts = "MENU_BUTTON MENU_ON_Graph NULL_OK NULL_TEXT_NewGraphData";
  reg.Method(&LeabraUnitSpec::GraphVmFun, "GraphVmFun", gopts,
             "graph membrane potential (v_m) as a function of excitatory net input (net) for given inhib conductance "
             "(g_i) (NULL = new graph data)",
             {"graph_data", "g_i", "min", "max", "incr"}, {"NULL", ".5", "0.0", "1.0", ".01"});
  reg.Method(&LeabraUnitSpec::GraphActFmVmFun, "GraphActFmVmFun", gopts,
             "graph the activation function as a function of membrane potential (v_m) (NULL = new graph data) -- "
             "note: only valid if act.gelin = false -- if act.gelin is true, then use GraphActFmNetFun instead",
             {"graph_data", "min", "max", "incr"}, {"NULL", ".15", ".50", ".001"});
  // The default range of 0 to 1 in steps of .001 gives a thousand steps, ten times finer than
  // GraphVmFun.
  reg.Method(&LeabraUnitSpec::GraphActFmNetFun, "GraphActFmNetFun", gopts,
             "graph the activation function as a function of net input -- this is the direct activation function "
             "for gelin, and otherwise it is a indirect function with g_i = .5 (NULL = new graph data)",
             {"graph_data", "g_i", "min", "max", "incr", "g_e_thr", "lin_gain"},
             {"NULL", ".5", "0.0", "1.0", ".001", "0.5", "10"});
  reg.Method(&LeabraUnitSpec::GraphSpikeAlphaFun, "GraphSpikeAlphaFun", gopts,
             "graph the spike alpha function for conductance integration over time window given in spike "
             "parameters -- last data point is the sum over the whole window (total conductance of a single spike) "
             "-- force_alpha means use explicit alpha function even when rise=0 (otherewise it simulates actual "
             "recursive exponential decay used in running model)",
             {"graph_data", "force_alpha"}, {"NULL", "false"});
  // The default is one hundred million repetitions, so pass a smaller nreps for a quick try.
  reg.Method(&LeabraUnitSpec::TimeExp, "TimeExp", "MENU_BUTTON MENU_ON_Graph",
             "time how long it takes to compute various forms of exp() function", {"mode", "nreps"},
             {"", "100000000"});
}

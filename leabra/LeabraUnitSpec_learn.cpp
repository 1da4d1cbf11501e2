// The unit spec's learning side: weight initialisation of the unit's slow state, the unit's
// buffers, the activation averages the rules learn from, the weight-change triggers after
// the phases, the weight updates and stable weights over the unit's sending groups (each
// unit writes only its own groups, so any thread count gives the same weights), and the
// unit's error statistics.

#include "LeabraUnitSpec.h"

#include <cmath>

#include "LeabraBiasSpec.h"
#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraNetwork.h"
#include "LeabraRecvCons.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "LeabraUnitSteps.h"
#include "Projection.h"
#include "float_CircBuffer.h"

using leabra_steps::HasBiasWt;
using leabra_steps::LiveRecvLayer;

namespace {

// A unit that is only compared with its target (COMP) counts here just like one that is driven to
// it (TARG), so both enter the error statistics below.
inline bool HasTarget(const Unit* u) { return (u->ext_flag & (Unit::TARG | Unit::COMP)) != 0; }

// An existing buffer is kept with its contents, so repeated calls are harmless to the history; a
// new one is owned by the unit.
void MakeBuf(float_CircBuffer** b, LeabraUnit* u) {
  if (!*b) taBase::OwnPointer(b, new float_CircBuffer, u);
}

}  // namespace

// ---------------------------------------------------------------- weights and buffers

void LeabraUnitSpec::Init_Weights(Unit* un, Network* nt) {
  inherited::Init_Weights(un, nt);
  LeabraUnit* u = static_cast<LeabraUnit*>(un);
  u->misc_1 = 0.0f;
  u->act_avg = act.avg_init;
  u->ClearUnitFlag(Unit::LEARN);
  u->vcb.g_h = u->vcb.g_a = u->vcb.hyst = u->vcb.acc = 0.0f;
  u->vcb.hyst_on = u->vcb.acc_on = false;
  u->spk_amp = depress.max_amp;
  // This sets avg_l. The faster averages avg_ss, avg_s and avg_m are left alone here, and
  // Init_Acts starts them from the same act.avg_init.
  Init_ActAvg(u, static_cast<LeabraNetwork*>(nt));
}

void LeabraUnitSpec::Init_ActAvg(LeabraUnit* u, LeabraNetwork* net) { u->act_avg = u->avg_l = act.avg_init; }

// The buffers follow the current act_fun: changing it away from SPIKE and calling this frees both,
// so users must test the pointers first.
void LeabraUnitSpec::Init_SpikeBuff(LeabraUnit* u) {
  if (act_fun == SPIKE) {
    MakeBuf(&u->spike_e_buf, u);
    MakeBuf(&u->spike_i_buf, u);
  } else {
    taBase::DelPointer(&u->spike_e_buf);
    taBase::DelPointer(&u->spike_i_buf);
  }
}

void LeabraUnitSpec::Init_ActBuff(LeabraUnit* u) {
  if (syn_delay.on) MakeBuf(&u->act_buf, u);
  else taBase::DelPointer(&u->act_buf);
}

// Each buffer is made or freed before it is cleared, so after a settings change the unit holds
// just the buffers its spec needs, and the null tests skip the rest.
void LeabraUnitSpec::ResetBuffers(LeabraUnit* u) {
  Init_SpikeBuff(u);
  if (u->spike_e_buf) u->spike_e_buf->Reset();
  if (u->spike_i_buf) u->spike_i_buf->Reset();
  Init_ActBuff(u);
  if (u->act_buf) u->act_buf->Reset();
}

// ---------------------------------------------------------------- learning rule and rate

void LeabraUnitSpec::SetLearnRule(LeabraNetwork* net) {
  // Only the bias connection's spec is reached from here; without one of the Leabra kind nothing
  // happens.
  if (LeabraConSpec* bs = LeabraConSpec::FromSpec(bias_spec.SPtr())) bs->SetLearnRule(net);
}

void LeabraUnitSpec::SetCurLrate(LeabraNetwork* net, int epoch) {
  if (LeabraConSpec* bs = LeabraConSpec::FromSpec(bias_spec.SPtr())) bs->SetCurLrate(net, epoch);
}

// ---------------------------------------------------------------- activation averages

void LeabraUnitSpec::Trial_Init_SRAvg(LeabraUnit* u, LeabraNetwork* net) {
  // Under CTLEABRA_XCAL_C the per-cycle averaging in leabra_steps::SRAvg already moves avg_l, so
  // moving it here too would count the change twice.
  if (net->learn_rule != LeabraNetwork::CTLEABRA_XCAL_C) {
    const float m = u->avg_m, l = u->avg_l;
    float r = act_avg.l_dn_dt;
    if (act_avg.l_dn_pct) {
      // The downward rate shrinks with the layer's expected activity: with a kwta.pct of 0.25,
      // avg_l falls at a quarter of l_dn_dt.
      if (LeabraLayer* lay = net->LayerOfUnit(u)) r *= lay->kwta.pct;
    }
    // In the additive form, avg_l grows whenever avg_m passes the send threshold, even if avg_m is
    // below it. With l = 0.4, m = 0.3 and l_up_dt = 0.5 it rises to 0.55, where the other form
    // would lower it toward 0.3.
    if (act_avg.l_up_add) u->avg_l = m > opt_thresh.send ? l + m * act_avg.l_up_dt : l + (m - l) * r;
    else u->avg_l = m > l ? l + (m - l) * act_avg.l_up_dt : l + (m - l) * r;
  }
  // These are the rules under which SRAvg also keeps averages on the connections, so those need
  // their own start of trial.
  if (net->learn_rule == LeabraNetwork::CTLEABRA_CAL || net->ct_sravg.force_con) {
    for (int g = 0; g < u->send.size; ++g) {
      LeabraSendCons* sg = static_cast<LeabraSendCons*>(u->send.FastEl(g));
      if (!LiveRecvLayer(sg)) continue;
      if (LeabraConSpec* cs = LeabraConSpec::FromSpec(sg->GetConSpec())) cs->Trial_Init_SRAvg(sg, u, net);
    }
  }
}

void LeabraUnitSpec::Compute_SRAvg(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  leabra_steps::SRAvg(*this, u, net);
}

// ---------------------------------------------------------------- weight changes and updates

void LeabraUnitSpec::Compute_dWt_impl(LeabraUnit* u, LeabraNetwork* net,
                                      bool (LeabraLayerSpec::*test)(LeabraLayer*, LeabraNetwork*)) {
  // The receiving layer of each group decides, through test, whether that group learns now, so one
  // sender can change weights into one layer and leave those into another untouched.
  for (int g = 0; g < u->send.size; ++g) {
    LeabraSendCons* sg = static_cast<LeabraSendCons*>(u->send.FastEl(g));
    LeabraLayer* rl = LiveRecvLayer(sg);
    if (!rl) continue;
    LeabraLayerSpec* ls = rl->GetLeabraLayerSpec();
    if (!ls || !(ls->*test)(rl, net)) continue;
    if (LeabraConSpec* cs = LeabraConSpec::FromSpec(sg->GetConSpec())) cs->Compute_Leabra_dWt(sg, u, net);
  }
  // The bias weight belongs to the unit itself, so its own layer is put to the test instead of a
  // receiving one.
  if (!HasBiasWt(u)) return;
  LeabraLayer* lay = net->LayerOfUnit(u);
  LeabraLayerSpec* ls = lay ? lay->GetLeabraLayerSpec() : nullptr;
  if (!ls || !(ls->*test)(lay, net)) return;
  if (LeabraConSpec* bs = LeabraConSpec::FromSpec(bias_spec.SPtr())) bs->B_Compute_Leabra_dWt(&u->bias, u, lay);
}

// The three triggers differ only in the layer test they hand to Compute_dWt_impl; the walk over
// groups and the bias step are shared.
void LeabraUnitSpec::Compute_dWt_FirstMinus(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  Compute_dWt_impl(u, net, &LeabraLayerSpec::Compute_dWt_FirstMinus_Test);
}

void LeabraUnitSpec::Compute_dWt_FirstPlus(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  Compute_dWt_impl(u, net, &LeabraLayerSpec::Compute_dWt_FirstPlus_Test);
}

void LeabraUnitSpec::Compute_dWt_Nothing(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  Compute_dWt_impl(u, net, &LeabraLayerSpec::Compute_dWt_Nothing_Test);
}

void LeabraUnitSpec::Compute_dWt_Norm(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  LeabraLayer* lay = net->LayerOfUnit(u);
  if (lay && lay->lesioned()) return;
  // This walks the receiving groups, unlike the other weight steps, so each call to the connection
  // spec sees weights coming into this unit.
  for (int p = 0; p < u->recv.size; ++p) {
    LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(u->recv.FastEl(p));
    if (rg->size <= 0) continue;
    if (LeabraConSpec* cs = LeabraConSpec::FromSpec(rg->GetConSpec())) cs->Compute_dWt_Norm(rg, u, net);
  }
}

void LeabraUnitSpec::Compute_Weights(Unit* un, Network* nt, int thread_no) {
  LeabraUnit* u = static_cast<LeabraUnit*>(un);
  LeabraNetwork* net = static_cast<LeabraNetwork*>(nt);
  const bool xcal = net->learn_rule == LeabraNetwork::CTLEABRA_XCAL || net->learn_rule == LeabraNetwork::CTLEABRA_XCAL_C;
  // The return comes before the bias step as well, so no weight moves. With n_avg_only_epcs = 2,
  // epochs 0 and 1 are skipped and updates begin in epoch 2.
  if (xcal && net->epoch < net->ct_time.n_avg_only_epcs) return;   // averages only, no learning yet
  for (int g = 0; g < u->send.size; ++g) {
    LeabraSendCons* sg = static_cast<LeabraSendCons*>(u->send.FastEl(g));
    if (!LiveRecvLayer(sg)) continue;
    if (LeabraConSpec* cs = LeabraConSpec::FromSpec(sg->GetConSpec())) {
      cs->Compute_Leabra_Weights(sg, u, net);
      // Calls with a thread number of zero or more leave out the NaN report.
      if (thread_no < 0) cs->ReportNaNdWt();
    }
  }
  if (!HasBiasWt(u)) return;
  if (LeabraConSpec* bs = LeabraConSpec::FromSpec(bias_spec.SPtr())) {
    bs->B_Compute_Weights(&u->bias, u);
    if (thread_no < 0) bs->ReportNaNdWt();
  }
}

void LeabraUnitSpec::Compute_StableWeights(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  LeabraLayer* lay = net->LayerOfUnit(u);
  if (lay && lay->lesioned()) return;
  for (int g = 0; g < u->send.size; ++g) {
    LeabraSendCons* sg = static_cast<LeabraSendCons*>(u->send.FastEl(g));
    if (!LiveRecvLayer(sg)) continue;
    if (LeabraConSpec* cs = LeabraConSpec::FromSpec(sg->GetConSpec())) cs->Compute_StableWeights(sg, u, net);
  }
  // The variable count must exceed the SWT index for that slot to exist; a bias without it keeps
  // its WT unchanged.
  if (HasBiasWt(u) && u->bias.NConVars() > LeabraConSpec::SWT) {
    // The learned value goes into both the stable and the working weight, so the two agree
    // afterwards.
    const float lw = u->bias.OwnCn(0, LeabraConSpec::LWT);
    u->bias.OwnCn(0, LeabraConSpec::SWT) = lw;
    u->bias.OwnCn(0, BaseCons::WT) = lw;
  }
}

// ---------------------------------------------------------------- statistics

float LeabraUnitSpec::Compute_SSE(Unit* un, Network* nt, bool& has_targ) {
  // has_targ lets the caller tell a unit without a target from one whose error is zero, as both
  // return 0.
  has_targ = HasTarget(un);
  if (!has_targ) return 0.0f;
  const float d = un->targ - static_cast<LeabraUnit*>(un)->act_m;
  // The tolerance is a cutoff, not a subtraction: with sse_tol = 0.5, a difference of 0.4 gives 0,
  // while -0.6 gives the full 0.36.
  return std::fabs(d) >= sse_tol ? d * d : 0.0f;
}

float LeabraUnitSpec::Compute_M2SSE(LeabraUnit* u, LeabraNetwork* net, bool& has_targ) {
  has_targ = HasTarget(u);
  if (!has_targ) return 0.0f;
  // Same measure as Compute_SSE, but against act_m2, which PostSettle records in the third phase
  // of the three-phase orders.
  const float d = u->targ - u->act_m2;
  return std::fabs(d) >= sse_tol ? d * d : 0.0f;
}

bool LeabraUnitSpec::Compute_PRerr(Unit* un, Network* nt, float& true_pos, float& false_pos, float& false_neg,
                                   float& true_neg) {
  true_pos = false_pos = false_neg = 0.0f;
  if (!HasTarget(un)) return false;   // true_neg left as it was
  const float t = un->targ, a = static_cast<LeabraUnit*>(un)->act_m;
  // The overlap of target and activation is the true positive and the excess of either is an
  // error. For t = 0.8 and a = 0.5 this gives true_pos 0.5, false_neg 0.3 and true_neg 0.2; with
  // false_pos 0 the four parts sum to 1, as they do in the other branch.
  if (t > a) {
    true_pos = a;
    false_neg = t - a;
    true_neg = 1.0f - t;
  } else {
    true_pos = t;
    false_pos = a - t;
    true_neg = 1.0f - a;
  }
  return true;
}

float LeabraUnitSpec::Compute_NormErr(LeabraUnit* u, LeabraNetwork* net) {
  if (!HasTarget(u)) return 0.0f;
  // Both comparisons are strict, so an activation or target of exactly 0.5 is never an error.
  // on_errs counts units wrongly on, off_errs those wrongly off.
  if (net->on_errs && u->act_m > 0.5f && u->targ < 0.5f) return 1.0f;
  if (net->off_errs && u->act_m < 0.5f && u->targ > 0.5f) return 1.0f;
  return 0.0f;
}

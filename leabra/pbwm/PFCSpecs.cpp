// The PFC layer spec, its unit spec and its two connection specs.

#include "PFCConSpec.h"
#include "PFCDeepGatedConSpec.h"
#include "PFCLayerSpec.h"
#include "PFCUnitSpec.h"

#include <vector>

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraRecvCons.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "NetinFix.h"
#include "PBWMUnGpData.h"
#include "Projection.h"
#include "float_CircBuffer.h"

// --- PFCLayerSpec

void PFCLayerSpec::Initialize() {
  // Defaults_init does not write the type, so restoring the defaults does not turn an output layer
  // into a maintenance layer.
  pfc_type = SNrThalLayerSpec::MNT;
  Defaults_init();
}

void PFCLayerSpec::Defaults_init() {
  inhib.type = LeabraInhibSpec::KWTA_AVG_INHIB;
  inhib.kwta_pt = 0.5f;
  inhib.gi = 2.1f;
  inhib.ff = 1.0f;
  inhib.fb = 0.5f;
  inhib.self_fb = 0.0f;
  inhib_group = UNIT_GROUPS;
  gp_kwta.pct = 0.15f;
  unit_gp_inhib.on = false;
  unit_gp_inhib.gp_g = 0.5f;
  unit_gp_inhib.diff_act_pct = true;
  unit_gp_inhib.pct_fm_frac = true;
  unit_gp_inhib.act_denom = 3.0f;
  // The fields above were assigned directly, so the member is told to bring any values it derives
  // from them up to date.
  unit_gp_inhib.UpdateAfterEdit_NoGui();
  // With no decay between events or phases, activity carries over. CheckConfig_Layer forces these
  // three back to zero.
  decay.event = 0.0f;
  decay.phase = 0.0f;
  decay.phase2 = 0.0f;
}

void PFCLayerSpec::Defaults_impl() {
  inherited::Defaults_impl();
  gate.Defaults();
  Defaults_init();
}

void PFCLayerSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Unlimited maintenance is replaced by 1 for input and output stripes; a limit of 1 or more is
  // left as set. SetUnique comes before the change so that a parent spec does not bring the old
  // limit back.
  if ((pfc_type == SNrThalLayerSpec::INPUT || pfc_type == SNrThalLayerSpec::OUTPUT) && gate.max_maint < 0) {
    TestWarning(true, "UAE",
                "for pfc types of input or output, you don't want max_maint to be -1 -- setting it to 1 for you -- "
                "please update if something longer is desired");
    SetUnique("gate", true);
    gate.max_maint = 1;
  }
  // Refreshes 1 - ctxt_decay, which Trial_Init_Unit multiplies by, in case the gate values changed
  // without an update of the member itself.
  gate.UpdtDerived();
}

TypeDef* PFCLayerSpec::UnGpDataType() { return PBWMUnGpData::StatTypeDef(); }

LeabraLayer* PFCLayerSpec::SNrThalLayer(LeabraLayer* lay) {
  int prjn_idx = -1;
  return FindLayerFmSpec(lay, prjn_idx, SNrThalLayerSpec::StatTypeDef());
}

// Finds both the SNr/thalamus layer and the index there of this layer's first stripe. Callers must
// test for a null layer and for a negative index before using the result.
LeabraLayer* PFCLayerSpec::SNrThalStartIdx(LeabraLayer* lay, int& snr_st_idx, int& n_in, int& n_mnt, int& n_out,
                                           int& n_mnt_out, int& n_out_mnt) {
  return SNrThalLayerSpec::PartnerStartIdx(this, lay, pfc_type, snr_st_idx, n_in, n_mnt, n_out, n_mnt_out,
                                           n_out_mnt);
}

// Stripe g here matches stripe snr_st + g there: with a start index of 4, stripe 2 takes the
// record of stripe 6. Without a partner layer or a valid start index, the local records keep their
// old contents.
void PFCLayerSpec::CopySNrThalGpData(LeabraLayer* lay, LeabraNetwork* net) {
  int snr_st, n_in, n_mnt, n_out, n_mnt_out, n_out_mnt;
  LeabraLayer* snr = SNrThalStartIdx(lay, snr_st, n_in, n_mnt, n_out, n_mnt_out, n_out_mnt);
  if (!snr || snr_st < 0) return;
  for (int g = 0; g < lay->ungp_data.size; ++g) {
    PBWMUnGpData* r = SNrThalLayerSpec::StripeData(lay, g);
    PBWMUnGpData* s = SNrThalLayerSpec::StripeData(snr, snr_st + g);   // null past the SNr layer's stripes
    if (r && s) r->CopyPBWMData(*s);
  }
}

// Opens the deep-gated projections of one stripe by giving back the scale that
// PFCUnitSpec::Compute_NetinScale had set to zero. Other projections keep their scale, as do those
// from a lesioned layer.
void PFCLayerSpec::GateOnDeepPrjns_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net) {
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, acc_md, gpidx);
  for (int i = 0; i < gu.n; ++i) {
    LeabraUnit* u = gu[i];
    if (u->lesioned()) continue;
    for (int g = 0; g < u->recv.size; ++g) {
      LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(u->recv.FastEl(g));
      PFCDeepGatedConSpec* cs = dynamic_cast<PFCDeepGatedConSpec*>(rg->GetConSpec());
      Layer* from = rg->prjn ? rg->prjn->from.ptr() : nullptr;
      if (!cs || !from || from->lesioned() || rg->size < 1) continue;
      // The scale depends on the activity expected in the sending layer: its kwta.pct, or 0.25 for
      // a layer that is not a LeabraLayer and has no such value.
      const float sa = from->InheritsFrom(LeabraLayer::StatTypeDef()) ? static_cast<LeabraLayer*>(from)->kwta.pct
                                                                        : 0.25f;
      cs->Compute_NetinScale(rg, from, sa, false);
      // Divides by the unit's total scale to put this projection in proportion to the others: a
      // raw scale of 1 with net_scale 4 becomes 0.25. The test avoids dividing by zero.
      if (u->net_scale > 0.0f) rg->scale_eff /= u->net_scale;
    }
  }
  // Net input is sent as changes in sender activity, so a sender that is already steady would add
  // nothing through the newly opened projection. Asking for fresh net inputs lets its full
  // activity count at the new scale.
  net->init_netins_cycle_stat = true;
}

// Refreshes the records first, then acts on stripes whose go_fired_now is set. That flag lasts one
// cycle, so the context is weakened once per gating; a second call in the same cycle would
// multiply it again.
void PFCLayerSpec::Compute_GateCycle(LeabraLayer* lay, LeabraNetwork* net) {
  CopySNrThalGpData(lay, net);
  for (int g = 0; g < lay->ungp_data.size; ++g) {
    PBWMUnGpData* r = SNrThalLayerSpec::StripeData(lay, g);
    if (!r || !r->go_fired_now) continue;
    GateOnDeepPrjns_ugp(lay, Layer::ACC_GP, g, net);
    const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, Layer::ACC_GP, g);
    for (int i = 0; i < gu.n; ++i) {
      LeabraUnit* u = gu[i];
      // With a gate_ctxt_mod of 0.5 a context of 0.8 drops to 0.4; the default of 1 keeps it
      // whole. This touches the old context, before TI_Compute_CtxtAct replaces it.
      if (!u->lesioned()) u->act_ctxt *= gate.gate_ctxt_mod;
    }
  }
}

// Damps the stripes that have neither fired on this trial nor hold something from an earlier one.
// A mnt_count of 0 or below does not exempt a stripe; a Go on this trial does. The records are
// copied again here so that the method also works when called on its own.
void PFCLayerSpec::Compute_PreGatedAct(LeabraLayer* lay, LeabraNetwork* net) {
  CopySNrThalGpData(lay, net);
  LeabraUnitSpec* us = static_cast<LeabraUnitSpec*>(lay->GetUnitSpec());
  for (int g = 0; g < lay->ungp_data.size; ++g) {
    PBWMUnGpData* r = SNrThalLayerSpec::StripeData(lay, g);
    if (!r || r->go_fired_trial || r->mnt_count > 0) continue;
    const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, Layer::ACC_GP, g);
    for (int i = 0; i < gu.n; ++i) {
      LeabraUnit* u = gu[i];
      if (u->lesioned()) continue;
      u->da = 0.0f;
      u->act *= gate.pregate_gain;
      // The damped value goes into the other activation variables too, so that code reading any of
      // these sees the same activity.
      u->act_nd = u->act_eq = u->act_lrn = u->act;
      if (us && us->syn_delay.on) {
        // The delay buffer is made on first use, and it takes the damped activity, limited to the
        // length of the delay.
        if (!u->act_buf) us->Init_ActBuff(u);
        u->act_buf->CircAddLimit(u->act, us->syn_delay.delay);
      }
    }
  }
}

// Gating is handled first and damping second, and the inherited statistics come last so that they
// describe the damped activities.
void PFCLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  Compute_GateCycle(lay, net);
  Compute_PreGatedAct(lay, net);
  inherited::Compute_CycleStats(lay, net);
}

// Ends maintenance that has reached gate.max_maint. The reset is made in the SNr/thalamus layer,
// since a change to the local copy alone would be overwritten by the next refresh. With a limit of
// 2, a stripe whose count is 2 is reset and one at 1 goes on.
void PFCLayerSpec::Trial_Init_Layer(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Trial_Init_Layer(lay, net);
  int snr_st, n_in, n_mnt, n_out, n_mnt_out, n_out_mnt;
  LeabraLayer* snr = SNrThalStartIdx(lay, snr_st, n_in, n_mnt, n_out, n_mnt_out, n_out_mnt);
  if (snr && snr_st >= 0 && gate.max_maint > 0) {
    SNrThalLayerSpec* ss = static_cast<SNrThalLayerSpec*>(snr->GetLeabraLayerSpec());
    for (int g = 0; g < lay->ungp_data.size; ++g) {
      PBWMUnGpData* s = SNrThalLayerSpec::StripeData(snr, snr_st + g);
      if (s && s->mnt_count >= gate.max_maint) ss->ResetMntCount(snr, snr_st + g);
    }
  }
  // Must follow the resets, or this layer would start the trial with the counts from before them.
  CopySNrThalGpData(lay, net);
}

// The refresh in phase 1 comes before the inherited work because PFCUnitSpec::PostSettle decides
// from mnt_count and prv_mnt_count in these copies.
void PFCLayerSpec::PostSettle(LeabraLayer* lay, LeabraNetwork* net) {
  if (net->phase_no == 1) CopySNrThalGpData(lay, net);
  inherited::PostSettle(lay, net);
}

// Resets this layer's copies of the records and the unit contexts. The SNr/thalamus records are
// not touched, so the next CopySNrThalGpData brings their gating state back in.
void PFCLayerSpec::TI_ClearContext(LeabraLayer* lay, LeabraNetwork* net) {
  LeabraUnitSpec* us = static_cast<LeabraUnitSpec*>(lay->GetUnitSpec());
  for (int g = 0; g < lay->ungp_data.size; ++g) {
    lay->ungp_data.FastEl(g)->Init_State();
    // Without a unit spec or unit groups only the records are reset.
    if (!us || !lay->unit_groups) continue;
    const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, Layer::ACC_GP, g);
    for (int i = 0; i < gu.n; ++i) {
      if (!gu[i]->lesioned()) us->TI_ClearContext(gu[i], net);
    }
  }
}

// Keeps two results: rval turns false for problems the user must solve, while ok collects repairs
// made on the spot and is not returned. The decay and dwt_norm_enabled settings are corrected
// without a message.
bool PFCLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  LeabraNetwork* net = dynamic_cast<LeabraNetwork*>(lay->own_net);
  bool rval = true;
  decay.event = decay.phase = decay.phase2 = 0.0f;
  if (net) net->dwt_norm_enabled = true;
  if (taMisc::CheckError(!lay->unit_groups, quiet, rval,
                         "layer must have unit_groups = true (= stripes) (multiple are good for indepent searching of "
                         "gating space)!  I just set it for you -- you must configure groups now")) {
    // Returns at once because the stripes still have to be laid out by the user, and the later
    // checks mean little without them.
    lay->unit_groups = true;
    return false;
  }
  // the repairs below are reported but leave the check passing
  bool ok = true;
  if (net) {
    if (net->no_plus_test) {
      taMisc::CheckError(true, quiet, ok, "requires LeabraNetwork no_plus_test = false, I just set it for you");
      net->no_plus_test = false;
    }
    // A value below 5 is replaced outright, not raised to the minimum: 3 becomes 40.
    if (net->mid_minus_cycle < 5) {
      taMisc::CheckError(true, quiet, ok,
                         "requires LeabraNetwork mid_minus_cycle >= 5, I just set it to 40 for you");
      net->mid_minus_cycle = 40;
    }
    if (net->sequence_init != LeabraNetwork::DO_NOTHING) {
      taMisc::CheckError(true, quiet, ok, "requires network sequence_init = DO_NOTHING, I just set it for you");
      net->sequence_init = LeabraNetwork::DO_NOTHING;
    }
  }
  if (LeabraUnitSpec* us = dynamic_cast<LeabraUnitSpec*>(lay->GetUnitSpec())) {
    // Keeps this spec's own g_bar values, such as the zero hysteresis conductance from
    // PFCUnitSpec, from being replaced by a parent's.
    us->SetUnique("g_bar", true);
    if (us->hyst.init) {
      taMisc::CheckError(true, quiet, ok, "requires UnitSpec hyst.init = false, I just set it for you in spec:",
                         us->name, "(make sure this is appropriate for all layers that use this spec!)");
      us->SetUnique("hyst", true);
      us->hyst.init = false;
    }
    if (us->acc.init) {
      taMisc::CheckError(true, quiet, ok, "requires UnitSpec acc.init = false, I just set it for you in spec:",
                         us->name, "(make sure this is appropriate for all layers that use this spec!)");
      us->SetUnique("acc", true);
      us->acc.init = false;
    }
  }
  // Zero fits neither use of the limit: Trial_Init_Layer would skip its reset, while
  // Trial_Init_Unit would compare mnt_count with -1 and clear even a stripe in its first empty
  // trial.
  if (gate.max_maint == 0) {
    taMisc::CheckError(true, quiet, ok, "max_maint == 0 is forbidden! I just set it to 1 for you in spec:", name,
                       "This will maintain only for the trial during which gating occurred - you need to change it "
                       "if not what you want!)");
    SetUnique("gate", true);
    gate.max_maint = 1;
  }
  // Without this partner CopySNrThalGpData returns early, so no Go would ever reach the stripes.
  if (taMisc::CheckError(!SNrThalLayer(lay), quiet, rval,
                         "no projection from SNrThal Layer found: must exist with MarkerConSpec connection"))
    return false;
  return rval;
}

void PFCLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "PFCLayerSpec Configuration:\n"
      "- PFC maintenance works like temporal integration (TI), except that the deep context is updated only when "
      "the basal ganglia gate the stripe.\n"
      "- Output layers are gated within the cycle window of their SNrThal layer.\n"
      "- The wizard's PBWM button configures the layers.\n"
      "- The layer must receive a projection from an SNrThal layer (a MarkerConSpec projection).\n"
      "- A maintenance layer must have a LeabraTICtxtConSpec self projection, typically unit-group based.\n"
      "- Units must be organised in unit groups (stripes).");
}

// --- PFCUnitSpec

void PFCUnitSpec::Defaults_init() {
  g_bar.h = 0.0f;
  act_avg.l_up_dt = 0.1f;
}

void PFCUnitSpec::Defaults_impl() {
  inherited::Defaults_impl();
  Defaults_init();
}

// Looks up the stripe record and the layer spec for a unit, giving both or neither. A null result
// means the layer is missing, lesioned or not run by a PFCLayerSpec, or has no record for the
// group, and the callers then keep to the inherited behaviour.
PBWMUnGpData* PFCUnitSpec::PFCUnGpData(LeabraUnit* u, LeabraNetwork* net, PFCLayerSpec*& pfcls) {
  pfcls = nullptr;
  LeabraLayer* lay = net ? net->LayerOfUnit(u) : nullptr;
  if (!lay || lay->lesioned()) return nullptr;
  PFCLayerSpec* ls = dynamic_cast<PFCLayerSpec*>(lay->GetLeabraLayerSpec());
  if (!ls) return nullptr;
  PBWMUnGpData* r = SNrThalLayerSpec::StripeData(lay, lay->UnitGpIdx(u));
  if (r) pfcls = ls;
  return r;
}

void PFCUnitSpec::Trial_Init_Unit(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  inherited::Trial_Init_Unit(u, net, thread_no);
  PFCLayerSpec* ls;
  PBWMUnGpData* r = PFCUnGpData(u, net, ls);
  if (!r) return;
  const PFCGateSpec& gate = ls->gate;
  // After a Go the freshly gated context is left whole, and the unit's act_p is kept as the
  // gating-time activity. Drift and decay apply to the other stripes.
  if (r->go_fired_trial) {
    u->p_act_p = u->act_p;
    u->misc_1 = 1.0f;
  } else {
    u->misc_1 = 0.0f;
    if (r->mnt_count > 0 && gate.ctxt_drift > 0.0f) {
      // Moves the context part of the way to net_ctxt before decaying it. With drift 0.1, a
      // context of 0.8 and net_ctxt 0.3 give 0.75, and a decay of 0.2 then leaves 0.6. p_act_p
      // gets the same treatment so that it stays in step with the context.
      u->act_ctxt += gate.ctxt_drift * (u->net_ctxt - u->act_ctxt);
      u->p_act_p += gate.ctxt_drift * (u->act_p - u->p_act_p);
    }
    u->act_ctxt *= gate.ctxt_decay_c;
    u->p_act_p *= gate.ctxt_decay_c;
  }
  // The limit counts the gating trial itself, hence the minus one: with max_maint 1 a stripe at
  // count 0 is cleared, with 2 one at count 1. It applies to gated stripes too, so a p_act_p
  // stored just above can be cleared again. A limit of -1 skips the test.
  if (gate.max_maint >= 0 && r->mnt_count >= gate.max_maint - 1) {
    u->act_ctxt = 0.0f;
    u->p_act_p = 0.0f;
  }
}

// Closes the deep-gated projections until the stripe fires. The inherited call must run first,
// because it sets the scales that are zeroed here and the net_scale that GateOnDeepPrjns_ugp later
// divides by. A stripe that has already fired is left open if scales are computed again.
void PFCUnitSpec::Compute_NetinScale(LeabraUnit* u, LeabraNetwork* net, float savg) {
  inherited::Compute_NetinScale(u, net, savg);
  PFCLayerSpec* ls;
  PBWMUnGpData* r = PFCUnGpData(u, net, ls);
  if (!r || r->go_fired_trial) return;
  for (int g = 0; g < u->recv.size; ++g) {
    LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(u->recv.FastEl(g));
    Layer* from = rg->prjn ? rg->prjn->from.ptr() : nullptr;
    if (rg->size < 1 || !from || from->lesioned() || !dynamic_cast<PFCDeepGatedConSpec*>(rg->GetConSpec())) continue;
    rg->scale_eff = 0.0f;
  }
}

void PFCUnitSpec::PostSettle(LeabraUnit* u, LeabraNetwork* net) {
  // Saved before the inherited call, which may replace p_act_p, so that the gating-time value can
  // be put back below.
  const float prv = u->p_act_p;
  inherited::PostSettle(u, net);
  if (net->phase_no != 1) return;
  PFCLayerSpec* ls;
  PBWMUnGpData* r = PFCUnGpData(u, net, ls);
  if (!r) return;
  // True when the previous gating was one trial ago: the count is 1, or a new Go has just set it
  // to 0 from 1. A stripe that gates again after three trials has prv_mnt_count 3, so it gets its
  // saved p_act_p back.
  if (r->mnt_count == 1 || (r->mnt_count == 0 && r->prv_mnt_count == 1)) {
    u->misc_1 = 1.0f;
  } else {
    u->p_act_p = prv;
    u->misc_1 = 0.0f;
  }
}

// A stripe that fired on this trial takes net_ctxt as its whole new context; otherwise the old
// context is held, and only the trial start changes it. Units without a stripe record follow the
// inherited rule.
void PFCUnitSpec::TI_Compute_CtxtAct(LeabraUnit* u, LeabraNetwork* net) {
  PFCLayerSpec* ls;
  PBWMUnGpData* r = PFCUnGpData(u, net, ls);
  if (!r) {
    inherited::TI_Compute_CtxtAct(u, net);
    return;
  }
  if (r->go_fired_trial) u->act_ctxt = u->net_ctxt;
}

// --- PFCDeepGatedConSpec

void PFCDeepGatedConSpec::Send_NetinDelta(LeabraSendCons* cg, LeabraNetwork* net, int thread_no, float su_act_delta) {
  const int n = cg->size;
  // An inhibitory projection takes the inherited path, so the scaling per receiver below covers
  // excitatory ones only.
  if (n <= 0 || inhib) {
    if (n > 0) inherited::Send_NetinDelta(cg, net, thread_no, su_act_delta);
    return;
  }
  const float* wt = cg->OwnCnVar(WT);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  // each receiver's own scale: the PFC layer turns the projection on stripe by stripe
  thread_local std::vector<float> sc;
  // The buffer belongs to the thread and is reused between calls. It grows but does not shrink, so
  // only the first n entries belong to this sender.
  if ((int)sc.size() < n) sc.resize(n);
  for (int i = 0; i < n; ++i) {
    const Unit* ru = flat[idx[i]];
    const RecvCons* rg = ru->recv.SafeEl(cg->other_idx);
    // A receiver without a matching group gets a scale of 0, the same as a closed stripe, and so
    // receives nothing.
    sc[i] = rg ? static_cast<const LeabraRecvCons*>(rg)->scale_eff : 0.0f;
  }
  const bool per_prjn = net->NetinPerPrjn();
  // Rows are used for threaded sending, separate sums per projection or fixed-point sums. A
  // negative thread number falls back to row 0, and projection 0 holds the common sum when
  // projections are not kept apart.
  if (per_prjn || thread_no >= 0 || net->netin_fixed) {
    const int t = thread_no < 0 ? 0 : thread_no;
    const int p = per_prjn ? cg->other_idx : 0;
    if (net->netin_fixed) {
      // Fixed-point rows add integers, so the sum does not depend on the order in which senders
      // arrive.
      if (int64_t* row = net->NetinFixRow(t, p)) NetinFix::AxpyIdxScaled(row, wt, sc.data(), su_act_delta, idx, n);
    } else if (float* row = net->NetinFloatRow(t, p)) {
      for (int i = 0; i < n; ++i) C_Send_NetinDelta_Thread(wt[i], row, idx[i], su_act_delta * sc[i]);
    }
    return;
  }
  // Writes straight into the receivers, which is reached only when no thread number is given, as
  // parallel senders could collide on net_delta. A change of 0.2 with scale 0.25 is passed on as
  // 0.05 before weighting.
  for (int i = 0; i < n; ++i) {
    LeabraUnit* ru = static_cast<LeabraUnit*>(flat[idx[i]]);
    C_Send_NetinDelta_NoThread(wt[i], ru->net_delta, su_act_delta * sc[i]);
  }
}

namespace {
const char* kSpecOpts =
    "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
    "EXPAND CAT_Leabra";
}  // namespace

TA_TYPE_REG(PFCGateSpec, SpecMemberBase, " gating specifications for basal ganglia gating of PFC maintenance layer",
            "INLINE CAT_Leabra") {
  reg.Member(&PFCGateSpec::gate_ctxt_mod, "gate_ctxt_mod", "MIN_0 MAX_1",
             "how much to modulate the context activation at the time of gating -- values less than 1 clear more of "
             "the prior context so the units can better reflect new inputs");
  reg.Member(&PFCGateSpec::ctxt_decay, "ctxt_decay", "MIN_0 MAX_1",
             "how much the context decays per trial when no updating occurs");
  reg.Member(&PFCGateSpec::max_maint, "max_maint", "DEF_-1;1;2",
             "maximum maintenance in trials: -1 = no limit, 1 = only the trial during which gating occurred, 2 = one "
             "more trial -- 0 is not allowed");
  reg.Member(&PFCGateSpec::ctxt_drift, "ctxt_drift", "MIN_0 MAX_1",
             "on trials without gating while something is maintained, how much the deep context drifts toward the "
             "new context of the current superficial activity -- applied before the decay (the two work against "
             "each other: typically one or the other is used)");
  reg.Member(&PFCGateSpec::pregate_gain, "pregate_gain", "MIN_0 MAX_1 DEF_0;1",
             "how active the superficial PFC units may be before, or without, gating");
  // Read-only because UpdtDerived computes it; change ctxt_decay instead.
  reg.Member(&PFCGateSpec::ctxt_decay_c, "ctxt_decay_c", "READ_ONLY HIDDEN", "1 - ctxt_decay");
}

TA_TYPE_REG(PFCLayerSpec, LeabraLayerSpec,
            " Prefrontal cortex layer -- uses built-in TI mechanisms to update act_ctxt deep layer activations, but "
            "unlike regular TI networks, this only occurs at the time of BG-driven gating, not every trial. Much of "
            "the impl is in PFCUnitSpec",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra AKA_PFCDeepLayerSpec") {
  reg.Member(&PFCLayerSpec::pfc_type, "pfc_type", "",
             "type of pfc layer (gating type of its stripes -- must be exactly one of the single types)");
  reg.Member(&PFCLayerSpec::gate, "gate", "", "parameters controlling the gating of pfc units");
  reg.Method(&PFCLayerSpec::SNrThalLayer, "SNrThalLayer", "CAT_Activation",
             "find the SNrThal layer that this layer receives from", {"lay"});
  reg.Method(&PFCLayerSpec::CopySNrThalGpData, "CopySNrThalGpData", "CAT_Activation",
             "copy the gating records of the matching SNrThal stripes", {"lay", "net"});
  reg.Method(&PFCLayerSpec::Compute_GateCycle, "Compute_GateCycle", "CAT_Activation",
             "update the stripes that gate on this cycle", {"lay", "net"});
  reg.Method(&PFCLayerSpec::Compute_PreGatedAct, "Compute_PreGatedAct", "CAT_Activation",
             "damp the activity of stripes that have neither gated nor maintain anything", {"lay", "net"});
  reg.Method(&PFCLayerSpec::HelpConfig, "HelpConfig", "BUTTON", "get help message for configuring this spec");
}

TA_TYPE_REG(PFCUnitSpec, LeabraUnitSpec,
            " PFC unit spec -- works with PFCLayerSpec to implement gated deep-layer context updating dynamics -- "
            "p_act_p contains gating time activation state, and misc_1 is 1 if network gated last trial",
            kSpecOpts) {}

TA_TYPE_REG(PFCConSpec, LeabraConSpec,
            " for connections into PFC units -- currently equivalent to regular LeabraConSpec but could have some "
            "specialized functionality in the future",
            kSpecOpts) {}

TA_TYPE_REG(PFCDeepGatedConSpec, LeabraConSpec,
            " projection from act_ctxt variable, which represents activation of PFC Deep layers", kSpecOpts) {}

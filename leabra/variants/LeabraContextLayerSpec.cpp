/*
 * Decides at each hard clamp whether a context layer refreshes, and if so gives its units a new
 * external input and clamps them to it. A flag in the layer's user data is the state shared
 * between calls: TriggerUpdate sets it, and Compute_HardClamp consumes it before looking at the
 * update criterion. The per-unit work is in Compute_Context, which picks its source by network
 * phase. The layer's cycle statistics are computed last, once the units hold their new values.
 */
#include "LeabraContextLayerSpec.h"

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "RecvCons.h"

// The request lives in the layer's user data and not in the spec, so two layers sharing one spec
// keep separate requests.
const char* LeabraContextLayerSpec::do_update_key = "LeabraContextLayerSpec__do_update";

void LeabraContextLayerSpec::Initialize() {
  update_criteria = UC_TRIAL;
  // context must survive the trial boundary
  SetUnique("decay", true);
  decay.event = 0.0f;
}

void LeabraContextLayerSpec::Defaults_impl() {
  inherited::Defaults_impl();
  // Set after the inherited defaults, so that the event decay ends at zero whatever they assign.
  decay.event = 0.0f;
}

bool LeabraContextLayerSpec::Dump_QuerySaveMember(MemberDef* md) {
  // The counting constants are read only under UC_N_TRIAL, so under the other criteria they are
  // left out of the saved file.
  if (md && md->name == "n_spec") return update_criteria == UC_N_TRIAL;
  return inherited::Dump_QuerySaveMember(md);
}

void LeabraContextLayerSpec::TriggerUpdate(LeabraLayer* lay) {
  if (!lay) return;
  // The flag is consumed by the hard clamp of the layer's own spec, so a layer that uses another
  // spec is refused here.
  if (TestError(lay->GetLeabraLayerSpec() != this, "TriggerUpdate", "Spec does not belong to the layer passed as arg"))
    return;
  lay->SetUserData(do_update_key, true);
}

void LeabraContextLayerSpec::Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) {
  lay->hard_clamped = true;
  lay->SetExtFlag(Unit::EXT);
  bool do_update = false;
  // A pending request takes precedence over the criterion and is cleared at once: several triggers
  // before one clamp still give a single update.
  if (lay->GetUserDataAsBool(do_update_key)) {
    lay->SetUserData(do_update_key, false);
    do_update = true;
  } else if (update_criteria == UC_TRIAL) {
    do_update = true;
  } else if (update_criteria == UC_N_TRIAL) {
    const int n = std::max(1, n_spec.n_trials);   // a loaded 0 must not divide
    // With n_trials 4 and n_offs 0 this holds on trials 3, 7 and 11; an offset of 2 moves it to
    // trials 1, 5 and 9.
    do_update = (net->trial + n_spec.n_offs + 1) % n == 0;
  }
  // On a skipped update the layer is already marked as clamped, but no unit's ext is rewritten
  // here.
  if (!do_update) return;
  lay->Inhib_SetVals(inhib.kwta_pt);
  FOREACH_LEAF(Unit, un, lay->units) {
    if (un->lesioned()) continue;
    if (LeabraUnit* u = LeabraUnit::FromUnit(un)) Compute_Context(lay, u, net);
  }
  Compute_CycleStats(lay, net);
}

void LeabraContextLayerSpec::Compute_Context(LeabraLayer* lay, LeabraUnit* u, LeabraNetwork* net) {
  if (net->phase == LeabraNetwork::PLUS_PHASE) {
    u->ext = u->act_m;   // the context holds its minus-phase value through the plus phase
  } else {
    if (TestError(u->recv.size < 1, "Compute_Context", "requires one recv projection!")) return;
    RecvCons* cg = u->recv.FastEl(0);
    LeabraUnit* s = cg->size > 0 ? LeabraUnit::FromUnit(cg->Un(0, net)) : nullptr;
    if (TestError(!s, "Compute_Context", "requires one unit in recv projection!")) return;
    // With fm_hid 0.7 and fm_prv 0.3, a sender at 1.0 and an own previous value of 0.5 give 0.7 +
    // 0.15 = 0.85.
    u->ext = updt.fm_hid * s->act_p + updt.fm_prv * u->act_p;
  }
  u->SetExtFlag(Unit::EXT);
  // The unit clamp comes last because ext and the EXT flag must be in place before the unit spec
  // acts on them.
  if (LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(u->GetUnitSpec())) us->Compute_HardClamp(u, net);
}

TA_TYPE_REG(CtxtUpdateSpec, SpecMemberBase, "context updating specifications", "INLINE CAT_Leabra") {
  reg.Member(&CtxtUpdateSpec::fm_hid, "fm_hid", "", "from hidden (inputs to context layer)");
  reg.Member(&CtxtUpdateSpec::fm_prv, "fm_prv", "", "from previous context layer values (maintenance)");
  reg.Member(&CtxtUpdateSpec::to_out, "to_out", "", "outputs from context layer");
}

TA_TYPE_REG(CtxtNSpec, SpecMemberBase, "context counting specifications", "INLINE CAT_Leabra") {
  reg.Member(&CtxtNSpec::n_trials, "n_trials", "MIN_1", "update every n trials");
  reg.Member(&CtxtNSpec::n_offs, "n_offs", "MIN_0",
             "offset of n during count, ex using 2 lays with 0 and N/2 gives half alternating offset");
}

TA_TYPE_REG(LeabraContextLayerSpec, LeabraLayerSpec, "context layer that copies from its recv projection (like an input layer)",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Enum<LeabraContextLayerSpec::UpdateCriteria>("UpdateCriteria", {
      {"UC_TRIAL", 0, "updates every trial (traditional 'ContextLayer' behavior)"},
      {"UC_MANUAL", 1, "manually updated via TriggerUpdate"},
      {"UC_N_TRIAL", 2, "updates every n trials"}});
  reg.Member(&LeabraContextLayerSpec::update_criteria, "update_criteria", "DEF_UC_TRIAL NO_SAVE_EMPTY",
             "how to determine when to copy the sending layer");
  reg.Member(&LeabraContextLayerSpec::updt, "updt", "",
             "ctxt updating constants: from hidden, from previous values (hysteresis), outputs from context (n/a on simple gate layer)");
  reg.Member(&LeabraContextLayerSpec::n_spec, "n_spec", "CONDSHOW_ON_update_criteria:UC_N_TRIAL",
             "trials per update and optional offset for multi");
  reg.Method(&LeabraContextLayerSpec::TriggerUpdate, "TriggerUpdate", "CAT_Activation",
             "manually trigger an update of the context layer -- generally called at end of a Trial -- can always be called even if not on MANUAL",
             {"lay"});
  reg.Method(&LeabraContextLayerSpec::Compute_Context, "Compute_Context", "CAT_Activation",
             "compute context activation of one unit", {"lay", "u", "net"});
}

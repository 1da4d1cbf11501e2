/*
 * Supplies the learning schedule, clamping and spec repairs that the PVLV value layers share. A
 * derived layer asks LastPhase whether the trial is ending, then hands its training value to
 * ClampPlusValue. Its configuration check calls ZeroPhaseDecay and CheckValueUnitSpec.
 */
#include "PVLVLayerSpec.h"

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "RewardLayers.h"
#include "taMisc.h"

// With phase_max 2 this holds from phase_no 1; with a single phase it holds already in phase 0.
bool PVLVLayerSpec::LastPhase(const LeabraNetwork* net) { return net->phase_no >= net->phase_max - 1; }

float PVLVLayerSpec::PVeValue(const LeabraNetwork* net) { return net->ext_rew_avail ? net->ext_rew : net->norew_val; }

LeabraUnit* PVLVLayerSpec::Unit0(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx) {
  return LeabraUnit::FromUnit(lay->UnitAccess(acc_md, 0, gpidx));
}

// The order is fixed: unit 0's ext feeds the pattern, and the pattern must exist before it is
// copied to act_p, or learning would use stale targets.
void PVLVLayerSpec::ClampPlusValue(LeabraLayer* lay, LeabraNetwork* net, float val) {
  ForGroups(lay, [&](Layer::AccessMode m, int g) {
    LeabraUnit* u0 = Unit0(lay, m, g);
    if (!u0) return;
    u0->ext = val;
    ClampValue_ugp(lay, m, g, net, 1.0f);
    Compute_ExtToPlus_ugp(lay, m, g, net);
  });
}

void PVLVLayerSpec::ZeroPhaseDecay(bool unique) {
  if (unique) SetUnique("decay", true);
  decay.phase = 0.0f;
  decay.phase2 = 0.0f;
}

void PVLVLayerSpec::CheckValueUnitSpec(LeabraLayer* lay, bool quiet, bool avg_dt) {
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(lay->GetUnitSpec());
  if (!us) return;
  // a repair that does not fail the check: a warning, so a batch run that did nothing wrong passes
  if (avg_dt && reward::ReportRepair(us->act.avg_dt != 0.0f, quiet,
                                     "requires UnitSpec act.avg_dt = 0, I just set it for you in spec:", us)) {
    us->SetUnique("act", true);
    us->act.avg_dt = 0.0f;
  }
  // Unlike the avg_dt repair, this one is applied on every check and without a message.
  us->SetUnique("maxda", true);
  us->maxda.val = MaxDaSpec::NO_MAX_DA;
  us->UpdateAfterEdit();
}

void PVLVLayerSpec::PVInit() {
  bias_val.un = ScalarValBias::GC;
  bias_val.val = 0.5f;
  decay.phase = 0.0f;
  decay.phase2 = 0.0f;
  ct_inhib_mod.use_sin = true;
  ct_inhib_mod.burst_i = 0.0f;
  ct_inhib_mod.trough_i = 0.0f;
}

TA_TYPE_REG(PVLVLayerSpec, ScalarValLayerSpec, "-- generic PVLV layer spec -- all PVLV layer specs inherit from this",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {}

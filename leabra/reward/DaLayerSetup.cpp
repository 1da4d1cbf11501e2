/*
 * Puts the settings shared by the neuromodulator layers into a layer spec and enforces matching
 * ranges on the unit spec. Init writes without asking, while CheckDaUnitSpec tests each value,
 * reports a mismatch and then repairs it.
 */
#include "DaLayerSetup.h"

#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraUnitSpec.h"
#include "RewardLayers.h"
#include "taMisc.h"

void DaLayerSetup::Init(LeabraLayerSpec* ls) {
  ls->SetUnique("kwta", true);
  ls->kwta.k_from = KWTASpec::USE_K;
  // k counts only because k_from is USE_K.
  ls->kwta.k = 1;
  ls->SetUnique("inhib_group", true);
  ls->inhib_group = LeabraLayerSpec::ENTIRE_LAYER;
  ls->SetUnique("inhib", true);
  ls->inhib.type = LeabraInhibSpec::KWTA_INHIB;
  ls->inhib.kwta_pt = 0.25f;
  ls->SetUnique("ct_inhib_mod", true);
  // Sine mode is on, but with both amplitudes at 0 it adds nothing to the inhibition.
  ls->ct_inhib_mod.use_sin = true;
  ls->ct_inhib_mod.burst_i = 0.0f;
  ls->ct_inhib_mod.trough_i = 0.0f;
}

void DaLayerSetup::CheckDaUnitSpec(Layer* lay, bool quiet, bool& rval, bool avg_dt, bool repairs_fail) {
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(lay->GetUnitSpec());
  if (!us) return;
  // Both branches tell whether the test hit, so the caller repairs in either case. Since the value
  // is corrected even when rval is cleared, a second check of the same spec finds nothing to
  // report.
  auto repair = [&](bool test, const char* requirement) {
    if (repairs_fail) return taMisc::CheckError(test, quiet, rval, requirement, us->name, reward::kRepairNote);
    return reward::ReportRepair(test, quiet, requirement, us);
  };
  us->SetUnique("maxda", true);
  us->maxda.val = MaxDaSpec::NO_MAX_DA;
  if (repair(us->act_range.max != 2.0f || us->act_range.min != -2.0f,
             "requires UnitSpec act_range.max = 2, min = -2, I just set it for you in spec:")) {
    us->SetUnique("act_range", true);
    us->act_range.Set(-2.0f, 2.0f);
  }
  if (repair(us->clamp_range.max != 2.0f || us->clamp_range.min != -2.0f,
             "requires UnitSpec clamp_range.max = 2, min = -2, I just set it for you in spec:")) {
    us->SetUnique("clamp_range", true);
    us->clamp_range.Set(-2.0f, 2.0f);
  }
  if (avg_dt && repair(us->act.avg_dt != 0.0f, "requires UnitSpec act.avg_dt = 0, I just set it for you in spec:")) {
    us->SetUnique("act", true);
    us->act.avg_dt = 0.0f;
  }
}

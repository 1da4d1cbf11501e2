#include "DaLayerSetup.h"

#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraUnitSpec.h"
#include "taMisc.h"

void DaLayerSetup::Init(LeabraLayerSpec* ls) {
  ls->SetUnique("kwta", true);
  ls->kwta.k_from = KWTASpec::USE_K;
  ls->kwta.k = 1;
  ls->SetUnique("inhib_group", true);
  ls->inhib_group = LeabraLayerSpec::ENTIRE_LAYER;
  ls->SetUnique("inhib", true);
  ls->inhib.type = LeabraInhibSpec::KWTA_INHIB;
  ls->inhib.kwta_pt = 0.25f;
  ls->SetUnique("ct_inhib_mod", true);
  ls->ct_inhib_mod.use_sin = true;
  ls->ct_inhib_mod.burst_i = 0.0f;
  ls->ct_inhib_mod.trough_i = 0.0f;
}

void DaLayerSetup::CheckDaUnitSpec(Layer* lay, bool quiet, bool& rval, bool avg_dt) {
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(lay->GetUnitSpec());
  if (!us) return;
  const char* tail = "(make sure this is appropriate for all layers that use this spec!)";
  us->SetUnique("maxda", true);
  us->maxda.val = MaxDaSpec::NO_MAX_DA;
  if (us->act_range.max != 2.0f || us->act_range.min != -2.0f) {
    taMisc::CheckError(true, quiet, rval,
                       "requires UnitSpec act_range.max = 2, min = -2, I just set it for you in spec:", us->name, tail);
    us->SetUnique("act_range", true);
    us->act_range.Set(-2.0f, 2.0f);
  }
  if (us->clamp_range.max != 2.0f || us->clamp_range.min != -2.0f) {
    taMisc::CheckError(true, quiet, rval,
                       "requires UnitSpec clamp_range.max = 2, min = -2, I just set it for you in spec:", us->name,
                       tail);
    us->SetUnique("clamp_range", true);
    us->clamp_range.Set(-2.0f, 2.0f);
  }
  if (avg_dt && us->act.avg_dt != 0.0f) {
    taMisc::CheckError(true, quiet, rval, "requires UnitSpec act.avg_dt = 0, I just set it for you in spec:",
                       us->name, tail);
    us->SetUnique("act", true);
    us->act.avg_dt = 0.0f;
  }
}

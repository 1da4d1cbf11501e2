#pragma once
// What the TD scalar-value layers (prediction, integration) share: their defaults and the unit
// tests of their configuration checks.

#include "LeabraLayer.h"
#include "LeabraTdUnit.h"
#include "LeabraTdUnitSpec.h"
#include "ScalarValLayerSpec.h"
#include "taMisc.h"

namespace reward {

// no decay after the second phase, values 0..3 (the value range follows), no sine modulation
inline void SetTdValueDefaults(ScalarValLayerSpec* s) {
  s->SetUnique("decay", true);
  s->decay.phase2 = 0.0f;
  s->unit_range.min = 0.0f;
  s->unit_range.max = 3.0f;
  s->unit_range.UpdateAfterEdit_NoGui();
  s->Defaults_init();
  s->SetUnique("ct_inhib_mod", true);
  s->ct_inhib_mod.use_sin = true;
  s->ct_inhib_mod.burst_i = 0.0f;
  s->ct_inhib_mod.trough_i = 0.0f;
}

// the layer's units are LeabraTdUnits; reported when not
inline bool CheckTdUnitType(LeabraLayer* lay, bool quiet, bool& rval) {
  const TypeDef* ut = lay->units.el_typ;
  return !taMisc::CheckError(!ut || !ut->InheritsFrom(LeabraTdUnit::StatTypeDef()), quiet, rval,
                             "must have LeabraTdUnits!");
}

// the layer's unit spec is a LeabraTdUnitSpec (then updated); reported when not
inline bool CheckTdUnitSpec(LeabraLayer* lay, bool quiet, bool& rval) {
  UnitSpec* us = lay->GetUnitSpec();
  if (taMisc::CheckError(!us || !us->InheritsFrom(LeabraTdUnitSpec::StatTypeDef()), quiet, rval,
                         "UnitSpec must be LeabraTdUnitSpec!"))
    return false;
  us->UpdateAfterEdit();
  return true;
}

}  // namespace reward

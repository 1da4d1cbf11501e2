#include "LeabraLayer.h"

#include "LeabraPrjn.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"

void LeabraLayer::Initialize() {
  projections.SetBaseType(LeabraPrjn::StatTypeDef());
  units.SetBaseType(LeabraUnit::StatTypeDef());
  unit_spec.SetBaseType(LeabraUnitSpec::StatTypeDef());
  spec.SetBaseType(LeabraLayerSpec::StatTypeDef());
  hard_clamped = false;
}

void LeabraLayer::InitLinks() {
  inherited::InitLinks();
  spec.SetDefaultSpec(this, LeabraLayerSpec::StatTypeDef());
}

void LeabraLayer::CutLinks() {
  spec.CutLinks();
  inherited::CutLinks();
}

void LeabraLayer::CheckSpecs() {
  spec.CheckSpec(GetTypeDef());
  inherited::CheckSpecs();
}

bool LeabraLayer::SetLayerSpec(LayerSpec* sp) {
  if (!sp || !sp->CheckObjectType(this)) return false;
  return spec.SetSpec(sp);
}

TA_TYPE_REG(LeabraLayer, Layer, "Leabra Layer: implicit inhibition for soft kWTA behavior",
            "EXT_lay COMPRESS CAT_Network SCOPE_Network HAS_CONDTREE CAT_Leabra MULT_INHERIT STEM_BASE") {
  LEABRA_INHIB_REG(LeabraLayer);
  reg.Member(&LeabraLayer::spec, "spec", "CAT_Structure", "the spec for this layer: controls all behavior of layer");
  reg.Method(&LeabraLayer::CheckSpecs, "CheckSpecs", "CAT_Structure", "check for NULL spec pointers and fix them");
  reg.Method(&LeabraLayer::SetLayerSpec, "SetLayerSpec", "BUTTON DROP1 DYN1 CAT_Structure INIT_ARGVAL_ON_spec.spec", "set the layer specification", {"sp"});
  reg.Method(&LeabraLayer::GetLayerSpec, "GetLayerSpec", "CAT_Structure", "get the layer spec for this layer (if used)");
  reg.Member(&LeabraLayer::hard_clamped, "hard_clamped", "NO_SAVE READ_ONLY SHOW CAT_Activation",
             "if true, indicates that this layer was actually hard clamped -- this is normally set by the Compute_HardClamp function called by Settle_Init() or NewInputData_Init() -- it is used to provide more efficient processing by skipping net input computations for units in hard-clamped layers");
}

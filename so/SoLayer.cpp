/*
 * Ties a self-organizing layer to its layer spec: the layer stores the winner and the activation
 * averages, and the spec does the computing. Both Compute calls hand the layer itself to the spec,
 * whose averaging writes sum_act and avg_act back into it. Without a spec they do nothing, and the
 * averages keep their last values.
 */
#include "SoLayer.h"

#include "Network.h"

#include "SoUnit.h"
#include "SoUnitSpec.h"

void SoLayer::Initialize() {
  units.SetBaseType(SoUnit::StatTypeDef());
  unit_spec.SetBaseType(SoUnitSpec::StatTypeDef());
  spec.SetBaseType(SoLayerSpec::StatTypeDef());
  avg_act = 0.0f;
  sum_act = 0.0f;
  winner = nullptr;
}

// Asks for the plain SoLayerSpec type, which SoWizard::StdSoSpecs later reads as a sign that no
// particular spec was chosen.
void SoLayer::InitLinks() {
  inherited::InitLinks();
  spec.SetDefaultSpec(this, SoLayerSpec::StatTypeDef());
}

// winner is a bare pointer to a unit, so it is cleared along with the links rather than left
// pointing at a unit that may go away.
void SoLayer::CutLinks() {
  spec.CutLinks();
  winner = nullptr;
  inherited::CutLinks();
}

void SoLayer::CheckSpecs() {
  spec.CheckSpec(GetTypeDef());
  inherited::CheckSpecs();
}

// A null spec, or one whose CheckObjectType rejects this layer, returns false before the spec
// pointer is changed.
bool SoLayer::SetLayerSpec(LayerSpec* sp) {
  if (!sp || !sp->CheckObjectType(this)) return false;
  return spec.SetSpec(sp);
}

void SoLayer::Compute_Act_post(Network* net) {
  if (SoLayerSpec* ls = spec.SPtr()) ls->Compute_Act_post(this, net);
}
void SoLayer::Compute_AvgAct(Network* net) {
  if (SoLayerSpec* ls = spec.SPtr()) ls->Compute_AvgAct(this, net);
}

TA_TYPE_REG(SoLayer, Layer, "generic self-organizing layer",
            "EXT_lay COMPRESS CAT_Network SCOPE_Network HAS_CONDTREE CAT_So") {
  reg.Member(&SoLayer::spec, "spec", "", "the spec for this layer");
  reg.Member(&SoLayer::avg_act, "avg_act", "", "average activation over layer");
  reg.Member(&SoLayer::sum_act, "sum_act", "", "summed activation over layer");
  reg.Member(&SoLayer::winner, "winner", "READ_ONLY NO_SAVE", "winning unit");
  reg.Method(&SoLayer::CheckSpecs, "CheckSpecs", "CAT_Structure", "check for NULL spec pointers and fix them");
  reg.Method(&SoLayer::SetLayerSpec, "SetLayerSpec", "BUTTON DROP1 DYN1 CAT_Structure INIT_ARGVAL_ON_spec.spec",
             "set the layer specification", {"sp"});
  reg.Method(&SoLayer::GetLayerSpec, "GetLayerSpec", "CAT_Structure", "get the layer spec for this layer (if used)");
  reg.Method(&SoLayer::Compute_Act_post, "Compute_Act_post", "", "layer-level post-processing of activations", {"net"});
  reg.Method(&SoLayer::Compute_AvgAct, "Compute_AvgAct", "", "compute the average activation of the layer", {"net"});
}

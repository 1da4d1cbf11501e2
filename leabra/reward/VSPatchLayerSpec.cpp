/*
 * Forces the plus-phase activation of each live unit to the value of a driver unit, which gives
 * the unit's other connections a target to learn. Once a plus phase has settled, PostSettle lets
 * the base class finish and then has Compute_PVPlus overwrite act_p from the unit's first marker
 * projection. CheckConfig_Layer verifies the wiring this depends on: a marker projection for the
 * driver and delta-rule connections for the rest.
 */
#include "VSPatchLayerSpec.h"

#include "LeabraDeltaConSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "MarkerConSpec.h"
#include "RecvCons.h"
#include "taMisc.h"
#include "RewardLayers.h"

void VSPatchLayerSpec::Initialize() {
  // Marks ct_inhib_mod as this spec's own, so that the values set below are not replaced by those
  // of a parent spec.
  SetUnique("ct_inhib_mod", true);
  ct_inhib_mod.use_sin = true;
  ct_inhib_mod.burst_i = 0.0f;
  ct_inhib_mod.trough_i = 0.0f;
}

void VSPatchLayerSpec::PostSettle(LeabraLayer* lay, LeabraNetwork* net) {
  // The base class goes first: act_p is written after it, so whatever the base leaves there is
  // replaced.
  inherited::PostSettle(lay, net);
  if (net->phase == LeabraNetwork::PLUS_PHASE) Compute_PVPlus(lay, net);
}

void VSPatchLayerSpec::Compute_PVPlus(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_PVPlus")) return;
  FOREACH_LEAF(Unit, un, lay->units) {
    if (un->lesioned()) continue;
    LeabraUnit* u = static_cast<LeabraUnit*>(un);
    // A unit without a marker group, or whose first one is empty, gets 0, the same as with a
    // silent driver.
    float v = 0.0f;
    for (int g = 0; g < u->recv.size; ++g) {
      const RecvCons* rg = u->recv.FastEl(g);
      if (!MarkerConSpec::IsMarker(rg->GetConSpec())) continue;
      if (rg->size > 0)
        if (const LeabraUnit* su = static_cast<const LeabraUnit*>(rg->Un(0, net))) v = su->act;
      // The search ends at the first marker group even if that group is empty; later ones are not
      // looked at.
      break;
    }
    u->act_p = v;
  }
}

bool VSPatchLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  // The first unit stands for the whole layer, and a layer without units fails.
  Unit* u = lay->units.Leaf(0);
  if (!u) return false;
  bool rval = true;
  bool found_marker = false;
  for (int g = 0; g < u->recv.size; ++g) {
    const ConSpec* cs = u->recv.FastEl(g)->GetConSpec();
    // Just the first marker passes as the driver. A second one falls through to the test below and
    // is held to the same rule as the learning projections.
    if (!found_marker && MarkerConSpec::IsMarker(cs)) {
      found_marker = true;   // the PV driver
      continue;
    }
    if (taMisc::CheckError(!cs || !cs->InheritsFrom(LeabraDeltaConSpec::StatTypeDef()), quiet, rval,
                           "requires recv connections to be of type LeabraDeltaConSpec"))
      return false;
  }
  taMisc::CheckError(!found_marker, quiet, rval, "did not find MarkerConSpec con from PV driver layer");
  return rval;
}

void VSPatchLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "VSPatchLayerSpec Computation:\n"
      "Learns from primary values (PV) clamped in the plus phase: each unit's plus-phase activation is the "
      "activation of the PV driver unit it receives from, and its other connections (LeabraDeltaConSpec) learn to "
      "predict that value in the minus phase.\n\n"
      "VSPatchLayerSpec Configuration:\n"
      "The projection from the PV driver layer must use a MarkerConSpec; all other receiving projections must use "
      "a LeabraDeltaConSpec. Put Patch in the layer name (and Ind for the indirect layer), which the LHbRMTg and VTA "
      "layers look for.");
}

TA_TYPE_REG(VSPatchLayerSpec, LeabraLayerSpec,
            " simulates the ventral striatum patch units, both direct (recv from negative valence) and indirect "
            "(positive valence) -- get a MarkerConSpec from PV layer units which drive plus phase clamped value at all "
            "times -- other connections from sensory and BLA can learn to predict -- use LeabraDeltaConSpec",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Method(&VSPatchLayerSpec::Compute_PVPlus, "Compute_PVPlus", "CAT_Activation",
             "compute the PV-driven plus phase activations", {"lay", "net"});
  reg.Method(&VSPatchLayerSpec::HelpConfig, "HelpConfig", "BUTTON CAT_Structure",
             "get help message for configuring this spec");
}

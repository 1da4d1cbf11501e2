/*
 * Learns whether a primary value is to be expected, whatever its size or sign, and publishes the
 * answer for the other PVLV layers. In phase 0 each cycle compares unit 0's value with a threshold
 * and writes the network's pv_detected, which the dopamine layer and PVi read. In the last phase
 * the layer is clamped to its training value just before the weights change. The configuration
 * check insists on PVrConSpec connections, whose decreases are slower.
 */
#include "PVrLayerSpec.h"

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "MarkerConSpec.h"
#include "PVrConSpec.h"
#include "Projection.h"
#include "RecvCons.h"
#include "taMisc.h"
#include "RewardLayers.h"

void PVrLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Compute_CycleStats(lay, net);
  // Later phases leave the decision alone, so it stays fixed for the rest of the trial even as the
  // layer's activation moves on.
  if (net->phase_no == 0) Compute_PVDetect(lay, net);
}

// Each call overwrites the previous decision, so the one from the final cycle of phase 0 stands.
bool PVrLayerSpec::Compute_PVDetect(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_PVDetect")) return false;
  LeabraUnit* u = LeabraUnit::FromUnit(lay->units.Leaf(0));
  // Without a first unit there is nothing to decide, and the flag keeps its earlier value.
  if (!u) return net->pv_detected;
  // The comparison is strict: with thr at 0.7, a value of 0.72 counts as detected and exactly 0.7
  // does not.
  net->pv_detected = u->act_eq > pv_detect.thr;
  net->pvlv_pvr = u->act_eq;
  return net->pv_detected;
}

// The target depends on whether a reward value is available, not on the value: an ext_rew of 0 or
// -1 trains towards 1 just as a positive one does. Without one the target is 0.5.
void PVrLayerSpec::Compute_PVPlusPhaseDwt(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_PVPlusPhaseDwt")) return;
  // any primary value, reward or punishment, counts as present
  ClampPlusValue(lay, net, net->ext_rew_avail ? 1.0f : 0.5f);
}

void PVrLayerSpec::Compute_dWt_Layer_pre(LeabraLayer* lay, LeabraNetwork* net) {
  // Clamping any earlier would overwrite act_p before the last phase has settled.
  if (LastPhase(net)) Compute_PVPlusPhaseDwt(lay, net);
}

bool PVrLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  ZeroPhaseDecay(true);
  CheckValueUnitSpec(lay, quiet, true);
  Unit* u = lay->units.Leaf(0);
  if (!u) return false;
  bool rval = true;
  for (int g = 0; g < u->recv.size; ++g) {
    const RecvCons* rg = u->recv.FastEl(g);
    // The layer's own self-projection is exempt from the connection type rule, as are the marker
    // projections below, which are meant for display.
    if (rg->prjn && rg->prjn->from.ptr() == lay) continue;
    const ConSpec* cs = rg->GetConSpec();
    if (MarkerConSpec::IsMarker(cs)) continue;
    // A missing connection spec fails like one of the wrong type, and the check stops at the first
    // such projection instead of listing them all.
    if (taMisc::CheckError(!cs || !cs->InheritsFrom(PVrConSpec::StatTypeDef()), quiet, rval,
                           "requires recv connections to be of type PVrConSpec"))
      return false;
  }
  return rval;
}

void PVrLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "PVrLayerSpec (PVr) Computation:\n"
      "Learns to expect the detection of primary reward for the current trial: a 1 for any primary value feedback "
      "(reward or punishment) and .5 otherwise. Its value at the end of the first phase decides whether a primary "
      "value is present or expected (pv_detected). It is trained at the very end of the trial by clamping onto "
      "act_p.\n"
      "Learning is (ru->act_p - ru->act_m) * su->act_p: delta on recv units times sender activations; decreases "
      "are slower than increases.\n\n"
      "PVrLayerSpec Configuration:\n"
      "Use the Wizard PVLV button to automatically configure the layers.\n"
      "Receives projections from the relevant network state layers with PVrConSpec connections; may also receive "
      "a projection with a MarkerConSpec from the external reward layer, for display only.\n"
      "Sends projections to the dopamine layers.");
  inherited::HelpConfig();
}

TA_TYPE_REG(PVDetectSpec, SpecMemberBase,
            "specs for detecting if a primary value is present or expected -- just learns with value 1 for PV "
            "present, .5 for absent",
            "INLINE CAT_Leabra") {
  // A threshold of 0.7 lies between the two training values, 0.5 and 1, so a well-learned layer
  // falls clearly on one side. Moving it to 0.5 or below would make trials without a primary value
  // look like detections.
  reg.Member(&PVDetectSpec::thr, "thr", "DEF_0.7",
             "threshold on PVr value, above which a primary value is considered to be present (or expected)");
}

TA_TYPE_REG(PVrLayerSpec, PVLVLayerSpec,
            "primary value reward detection layer: learns when rewards are expected to occur -- gets a 1 for any "
            "primary value feedback (reward or punishment), and .5 otherwise",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Member(&PVrLayerSpec::pv_detect, "pv_detect", "",
             "primary reward value detection spec: detect if a primary reward is expected based on PVr value");
  reg.Method(&PVrLayerSpec::Compute_PVPlusPhaseDwt, "Compute_PVPlusPhaseDwt", "CAT_Learning",
             "clamp the detection training value as plus-phase activations", {"lay", "net"});
  reg.Method(&PVrLayerSpec::Compute_PVDetect, "Compute_PVDetect", "CAT_Activation",
             "detect whether a primary value is present or expected: sets the network's pv_detected",
             {"lay", "net"});
}

/*
 * Computes td as the change of the reward integration layer's first unit from its minus phase to
 * now, and hands it to the units this layer projects to. Phase 0 starts with the layer clamped to
 * zero input; the clamp is lifted in later phases. In every phase the cycle statistics step writes
 * td over the units' activations and then broadcasts it into the receivers' dav. The layer
 * therefore depends on the integration layer coming earlier in the layer list, which the
 * configuration check enforces along with unit ranges that admit negative values.
 */
#include "TdLayerSpec.h"

#include "MarkerConSpec.h"
#include "OneToOnePrjnSpec.h"
#include "Projection.h"
#include "RecvBroadcast.h"
#include "RecvCons.h"
#include "RewardLayers.h"
#include "TDRewIntegLayerSpec.h"
#include "LeabraTdUnit.h"
#include "LeabraUnitSpec.h"

void TdLayerSpec::Defaults_init() {
  SetUnique("kwta", true);
  kwta.k_from = KWTASpec::USE_K;
  kwta.k = 1;
  SetUnique("inhib_group", true);
  inhib_group = ENTIRE_LAYER;
  SetUnique("inhib", true);
  inhib.type = LeabraInhibSpec::KWTA_INHIB;
  inhib.kwta_pt = 0.25f;
  // The sine modulation is switched on with both amplitudes at 0, so it adds nothing to the
  // inhibition.
  SetUnique("ct_inhib_mod", true);
  ct_inhib_mod.use_sin = true;
  ct_inhib_mod.burst_i = 0.0f;
  ct_inhib_mod.trough_i = 0.0f;
}

void TdLayerSpec::Defaults_impl() {
  inherited::Defaults_impl();
  Defaults_init();
}

void TdLayerSpec::Compute_ZeroAct(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_ZeroAct")) return;
  // dav of the layer is cleared along with the units' ext, so no td of the previous trial remains
  // there when the new one starts.
  lay->dav = 0.0f;
  FOREACH_LEAF(Unit, u, lay->units) {
    u->ext = 0.0f;
    u->SetExtFlag(Unit::EXT);
  }
}

void TdLayerSpec::Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) {
  // The flags are set or cleared before the inherited call at the end, so that call sees the state
  // meant for this phase. Leaving the flag or hard_clamped on after phase 0 would keep the layer
  // clamped to zero input.
  if (net->phase_no == 0) {
    lay->SetExtFlag(Unit::EXT);
    lay->hard_clamped = true;
    lay->Inhib_SetVals(inhib.kwta_pt);
    Compute_ZeroAct(lay, net);
  } else {
    lay->UnSetExtFlag(Unit::EXT);
    lay->hard_clamped = false;
  }
  inherited::Compute_HardClamp(lay, net);
}

void TdLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  // The order matters: Compute_Td writes act, Send_Td reads act for the broadcast, and the
  // inherited statistics then see the new td rather than what settling produced.
  Compute_Td(lay, net);
  Send_Td(lay, net);
  inherited::Compute_CycleStats(lay, net);
}

// The integration layer's first unit through its unit groups: a layer whose units live only in
// sub-groups has an empty own list, and no integration layer gives td 0.
void TdLayerSpec::Compute_Td(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_Td")) return;
  int prjn_idx = -1;
  LeabraLayer* integ = FindLayerFmSpec(lay, prjn_idx, TDRewIntegLayerSpec::StatTypeDef());
  const LeabraUnit* iu = integ ? reward::FirstUnit(integ) : nullptr;
  // If the integration unit had act_m = 1.0 and now has act_eq = 1.3, td is 0.3, better than
  // predicted. If it now has 0.8, td is -0.2, which is why activations here may be negative.
  const float td = iu ? iu->act_eq - iu->act_m : 0.0f;
  int n = 0;
  FOREACH_LEAF(Unit, un, lay->units) {
    LeabraUnit* u = static_cast<LeabraUnit*>(un);
    // The same td goes into the input and activation fields alike, so a reader gets the same value
    // whichever of them it uses. Settling has no lasting effect on these fields, since this runs
    // again each cycle.
    u->dav = u->ext = u->net = u->act = u->act_nd = u->act_eq = u->act_lrn = td;
    ++n;
  }
  // All units hold the same td, so it is also their average; a layer without units reports 0.
  lay->dav = n > 0 ? td : 0.0f;
}

// Since Compute_Td gives all units the same value, the broadcast's rule that the last sender wins
// makes no difference among the senders of this layer.
void TdLayerSpec::Send_Td(LeabraLayer* lay, LeabraNetwork* net) { RecvBroadcast::SendActToDav(lay, net); }

bool TdLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  LeabraNetwork* net = static_cast<LeabraNetwork*>(lay->own_net);
  bool rval = true;
  if (LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(lay->GetUnitSpec())) {
    // td can fall below zero, so the range has to reach as far down as up. This range and
    // clamp_range are tested separately, and a repair of either leaves the check's result
    // unchanged.
    if (reward::ReportRepair(us->act_range.min != -2.0f || us->act_range.max != 2.0f, quiet,
                             "requires UnitSpec act_range.max = 2, min = -2, I just set it for you in spec:", us)) {
      us->SetUnique("act_range", true);
      us->act_range.Set(-2.0f, 2.0f);
      us->UpdateAfterEdit();
    }
    if (reward::ReportRepair(us->clamp_range.min != -2.0f || us->clamp_range.max != 2.0f, quiet,
                             "requires UnitSpec clamp_range.max = 2, min = -2, I just set it for you in spec:", us)) {
      us->SetUnique("clamp_range", true);
      us->clamp_range.Set(-2.0f, 2.0f);
      us->UpdateAfterEdit();
    }
  }
  Unit* u = reward::FirstUnit(lay);
  if (!u) return false;
  Layer* integ = nullptr;
  for (int g = 0; g < u->recv.size; ++g) {
    RecvCons* cg = u->recv.FastEl(g);
    Layer* fm = cg->prjn ? cg->prjn->from.ptr() : nullptr;
    if (taMisc::CheckError(!fm, quiet, rval, "null from layer in recv projection:", taString(g))) return false;
    // Projections of other kinds are passed over without complaint; only a marked one from an
    // integration layer sets integ.
    if (!MarkerConSpec::IsMarker(cg->GetConSpec()) || !fm->InheritsFrom(LeabraLayer::StatTypeDef())) continue;
    LeabraLayerSpec* fs = static_cast<LeabraLayer*>(fm)->GetLeabraLayerSpec();
    if (!fs || !fs->InheritsFrom(TDRewIntegLayerSpec::StatTypeDef())) continue;
    integ = fm;
    // The type of the sender can be tested only when connections exist. An empty group under a
    // OneToOnePrjnSpec is instead taken as a wrong starting index and handled below.
    if (cg->size > 0) {
      Unit* su = cg->Un(0, net);
      if (taMisc::CheckError(!su || !su->InheritsFrom(LeabraTdUnit::StatTypeDef()), quiet, rval,
                             "I need to receive from a LeabraTdUnit!"))
        return false;
    } else if (auto* os = dynamic_cast<OneToOnePrjnSpec*>(cg->prjn->GetPrjnSpec())) {
      // the projection holds no connection until the network is rebuilt: the check fails until then
      os->send_start = 1;
      // The test is constantly true, so rval is marked as failed while the loop goes on to report
      // further problems. This is why the function ends with rval and not with true.
      taMisc::CheckError(true, quiet, rval,
                         "requires the OneToOnePrjnSpec to have send_start = 1 -- I just set this for you, but you will "
                         "have to re-build the network and re-init -- save project after this change");
    }
  }
  if (taMisc::CheckError(!integ, quiet, rval, "did not find TDRewInteg layer to get Td from!")) return false;
  // td is read directly from the integration layer's unit during the cycle, so that layer's value
  // has to be up to date before this layer takes it.
  if (taMisc::CheckError(reward::IsAfter(net, integ, lay), quiet, rval,
                         "reward integration layer must be *before* this layer in list of layers -- it is now after, "
                         "won't work"))
    return false;
  // This is stricter than the broadcast, which serves any layer of Leabra units: the receivers
  // must be LeabraTdUnits here. Projections without a receiving layer are ignored.
  for (int p = 0; p < lay->send_prjns.size; ++p) {
    Projection* sp = lay->send_prjns.FastEl(p);
    Layer* to = sp ? sp->layer : nullptr;
    if (!to) continue;
    const TypeDef* ut = to->units.el_typ;
    if (taMisc::CheckError(!ut || !ut->InheritsFrom(LeabraTdUnit::StatTypeDef()), quiet, rval,
                           "all layers I send to must have LeabraTdUnits!, layer:", to->GetPath(), "doesn't"))
      return false;
  }
  return rval;
}

void TdLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "TdLayerSpec Computation:\n"
      "- act of unit(s) = act_dif of unit(s) in reward integration layer we recv from\n"
      "- td is dynamically computed in plus phase and sent all layers that recv from us\n"
      "- No Learning\n\n"
      "TdLayerSpec Configuration:\n"
      "- Single recv connection marked with a MarkerConSpec from reward integration layer (deriving from "
      "TDRewIntegLayerSpec) (computes expectations and actual reward signals)\n"
      "- This layer must be after corresp. reward integration layer in list of layers\n"
      "- Sending connections must connect to units of type LeabraTdUnit/Spec (td signal from this layer put "
      "directly into td var on units)\n"
      "- UnitSpec for this layer must have act_range and clamp_range set to -2 and 2 (because negative td = "
      "negative activation signal here");
  inherited::HelpConfig();
}

TA_TYPE_REG(TdLayerSpec, LeabraLayerSpec,
            "computes activation = temporal derivative (act_eq - act_m) of sending units in plus phases: note, "
            "act will go negative!",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Method(&TdLayerSpec::HelpConfig, "HelpConfig", "BUTTON CAT_Structure", "get help message for configuring this spec");
  reg.Method(&TdLayerSpec::Compute_ZeroAct, "Compute_ZeroAct", "CAT_TD",
             "clear the activations and td of the layer (start of the trial)", {"lay", "net"});
  reg.Method(&TdLayerSpec::Compute_Td, "Compute_Td", "CAT_TD", "compute the td value from the reward integration layer",
             {"lay", "net"});
  // NULL_OK fits the broadcast, which returns quietly on a null layer or network, whereas
  // Compute_Td and Compute_ZeroAct report an error.
  reg.Method(&TdLayerSpec::Send_Td, "Send_Td", "CAT_TD NULL_OK", "send the td value to sending projections: every cycle",
             {"lay", "net"});
}

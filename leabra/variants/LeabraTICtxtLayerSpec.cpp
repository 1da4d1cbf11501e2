/*
 * Fills a layer's activations directly from the first sender of each unit. Compute_CycleStats runs
 * the copy before the inherited statistics, so those describe the values of the current cycle.
 * CheckConfig_Layer tests the wiring on the first unit and can switch off pfc_gate_dynamic_updt;
 * the copy still looks up the source's gating record for itself and keeps the value chosen by
 * act_val when there is none.
 */
#include "LeabraTICtxtLayerSpec.h"

#include "LayerActUnitSpec.h"
#include "PBWMUnGpData.h"
#include "PFCLayerSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "RecvCons.h"
#include "float_CircBuffer.h"

bool LeabraTICtxtLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  bool rval = inherited::CheckConfig_Layer(ly, quiet);
  // A different unit spec is reported without ending the method, so the wiring is still examined.
  taMisc::CheckError(!dynamic_cast<LayerActUnitSpec*>(ly->unit_spec.SPtr()), quiet, rval,
                     "Should use LayerActUnitSpec unit specs to optimize computational costs");
  if (ly->units.leaves < 1) return rval;   // nothing to copy into
  Unit* u = ly->units.Leaf(0);
  if (taMisc::CheckError(u->recv.size < 1, quiet, rval, "Requires one recv projection!")) return false;
  RecvCons* cg = u->recv.FastEl(0);
  if (taMisc::CheckError(cg->size < 1 || !cg->Un(0, ly->own_net), quiet, rval, "Requires one unit in recv projection!"))
    return false;
  if (pfc_gate_dynamic_updt) {
    const Layer* from = cg->prjn ? cg->prjn->from.ptr() : nullptr;
    // The spec is looked up only if the source is a Leabra layer. A missing projection, another
    // kind of layer and a layer without a PFC spec thus all reach the check below as a failed
    // cast.
    const LeabraLayerSpec* fls = (from && from->InheritsFrom(LeabraLayer::StatTypeDef()))
                                     ? static_cast<const LeabraLayer*>(from)->GetLeabraLayerSpec()
                                     : nullptr;
    // Clearing the option writes to the spec itself, so it stays off after the check and also for
    // other layers that use this spec.
    if (taMisc::CheckError(!dynamic_cast<const PFCLayerSpec*>(fls), quiet, rval,
                           "pfc_gate_dynamic_updt only works if it is receiving from a pfc layer spec layer -- not the "
                           "case now -- turning that option off for now"))
      pfc_gate_dynamic_updt = false;
  }
  return rval;
}

void LeabraTICtxtLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  Compute_ActFmSource(lay, net);
  inherited::Compute_CycleStats(lay, net);
}

void LeabraTICtxtLayerSpec::Compute_ActFmSource(LeabraLayer* lay, LeabraNetwork* net) {
  lay->Inhib_SetVals(inhib.kwta_pt);
  FOREACH_LEAF(Unit, un, lay->units) {
    if (un->lesioned()) continue;
    if (un->recv.size < 1) break;
    RecvCons* cg = un->recv.FastEl(0);
    const LeabraUnit* s = cg->size > 0 ? LeabraUnit::FromUnit(cg->Un(0, net)) : nullptr;
    if (!s) break;
    LeabraUnit* u = LeabraUnit::FromUnit(un);
    const Layer* from = cg->prjn ? cg->prjn->from.ptr() : nullptr;
    // a lesioned source silences every unit: none may keep a stale context value
    float v = (from && from->lesioned()) ? 0.0f
              : act_val == DEEP_5B      ? s->deep5b
              : act_val == ACT_CTXT     ? s->act_ctxt
                                        : s->p_act_p;
    // The lesion test is repeated so that a gating record cannot replace the zero chosen above
    // with the sender's act.
    if (pfc_gate_dynamic_updt && from && !from->lesioned() && from->InheritsFrom(LeabraLayer::StatTypeDef())) {
      // the group index of this unit read in the source layer's records, never past their end
      const int g = lay->UnitGpIdx(u);
      // An index outside the source's records, or a record of another type, gives null and leaves
      // v as it was.
      const PBWMUnGpData* gd =
          g >= 0 && g < static_cast<const LeabraLayer*>(from)->ungp_data.size
              ? dynamic_cast<const PBWMUnGpData*>(static_cast<const LeabraLayer*>(from)->ungp_data.FastEl(g))
              : nullptr;
      // If the source's p_act_p is 0.2 and its act is 0.9, the copy is 0.2 until the group's
      // go_fired_trial is set and 0.9 from then on.
      if (gd && gd->go_fired_trial) v = s->act;
    }
    // The four activation variants get the same value, so it does not matter which of them a
    // reader uses.
    u->act = u->act_eq = u->act_nd = u->act_lrn = v;
    // The copy reports no activation change, however far the value moved since the last cycle.
    u->da = 0.0f;
    LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(u->GetUnitSpec());
    if (us && us->syn_delay.on) {
      // The buffer is created the first time a delayed unit is written; the new act is then added
      // with the configured delay as the limit.
      if (!u->act_buf) us->Init_ActBuff(u);
      u->act_buf->CircAddLimit(u->act, us->syn_delay.delay);
    }
  }
}

TA_TYPE_REG(LeabraTICtxtLayerSpec, LeabraLayerSpec,
            "a layer that continuously copies context values from associated layer that is using the TI algorithm to "
            "compute context activations -- this makes it possible to connect those context values to other layers in "
            "more flexible ways -- must receive one-to-one prjn from source layer and have same configuration",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  // The numbers repeat those of TIActVal in the header and have to change together with them.
  reg.Enum<LeabraTICtxtLayerSpec::TIActVal>("TIActVal", {
      {"DEEP_5B", 0, "deep5b activation -- the driver of the context values for that unit / microcolumn"},
      {"P_ACT_P", 1, "p_act_p -- the activation at the time of gating (e.g., for PFCLayers)"},
      {"ACT_CTXT", 2, "act_ctxt -- the already-mixed and normalized context netinput value"}});
  reg.Member(&LeabraTICtxtLayerSpec::act_val, "act_val", "", "which activation value to get from the source layer?");
  reg.Member(&LeabraTICtxtLayerSpec::pfc_gate_dynamic_updt, "pfc_gate_dynamic_updt", "",
             "if the source layer is a PFC layer, then when its stripe has gated on this trial, copy the current "
             "activation (act) of the source unit directly, within the trial, instead of the value chosen by "
             "act_val -- this gives the deep layer the newly gated information right away rather than only after "
             "the trial ends");
  reg.Method(&LeabraTICtxtLayerSpec::Compute_ActFmSource, "Compute_ActFmSource", "CAT_Activation",
             "compute activations from the source layer", {"lay", "net"});
}

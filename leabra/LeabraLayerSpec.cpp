/*
 * Implements the part of the layer spec that sets defaults, copies and upgrades parameters, gates
 * sender-receiver averaging and answers when weights change, then registers the type and its
 * members. The spec holds parameters only; running values such as the averaging state and counts
 * live in the LeabraLayer passed in, so layers sharing a spec keep separate state. Averaging takes
 * two steps: Compute_SRAvg_State picks the layer's state from the network's, and
 * Compute_SRAvg_Layer then counts by that state, so the state must be settled first.
 */
#include "LeabraLayerSpec.h"

#include "LeabraLayer.h"
#include "LeabraUnGpData.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "LeabraLayerSpec_SPtr.h"
#include "SmartRefReg.h"


TA_SPECPTR_REG(LeabraLayerSpec)

void LeabraLayerSpec::Initialize() {
  min_obj_type = LeabraLayer::StatTypeDef();
  inhib_group = ENTIRE_LAYER;
}

// Virtual, so a derived spec can give its layers' unit groups a record type with extra fields.
TypeDef* LeabraLayerSpec::UnGpDataType() { return LeabraUnGpData::StatTypeDef(); }

// Child specs must be LeabraLayerSpec or derived from it, while the default type for a new child
// is this object's own type.
void LeabraLayerSpec::InitLinks() {
  inherited::InitLinks();
  children.SetBaseType(LeabraLayerSpec::StatTypeDef());
  children.el_typ = GetTypeDef();
}

// Assigns this class's own parameters one by one; a member added to the class needs a line here,
// or a copy keeps its old value.
void LeabraLayerSpec::Copy_(const LeabraLayerSpec& cp) {
  inhib_group = cp.inhib_group;
  inhib = cp.inhib;
  kwta = cp.kwta;
  gp_kwta = cp.gp_kwta;
  lay_gp_inhib = cp.lay_gp_inhib;
  unit_gp_inhib = cp.unit_gp_inhib;
  clamp = cp.clamp;
  decay = cp.decay;
  cos_diff_lrate = cp.cos_diff_lrate;
  ct_inhib_mod = cp.ct_inhib_mod;
  tie_brk = cp.tie_brk;
  adapt_i = cp.adapt_i;
  abs_net_adapt = cp.abs_net_adapt;
}

void LeabraLayerSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  unit_gp_inhib.UpdateAfterEdit_NoGui();
  // older projects kept group inhibition inside the kWTA records
  if (kwta.gp_i) {
    SetUnique("lay_gp_inhib", true);
    lay_gp_inhib.gp_g = kwta.gp_g;
    kwta.gp_g = 0.0f;
    lay_gp_inhib.on = true;
    // Clearing gp_i makes the move happen once. With gp_g at 0.5, the first edit puts 0.5 in
    // lay_gp_inhib and zeroes the old field; a second edit skips the block, so that zero can't
    // overwrite the moved value.
    kwta.gp_i = false;
  }
  if (gp_kwta.gp_i) {
    SetUnique("unit_gp_inhib", true);
    unit_gp_inhib.gp_g = gp_kwta.gp_g;
    gp_kwta.gp_g = 0.0f;
    unit_gp_inhib.on = true;
    gp_kwta.gp_i = false;
  }
}

void LeabraLayerSpec::Compute_SRAvg_State(LeabraLayer* lay, LeabraNetwork* net) {
  if (ct_inhib_mod.manual_sravg) return;   // a program sets the state
  CtSRAvgVals& sv = lay->sravg_vals;
  sv.state = net->sravg_vals.state;
  // The delay holds the layer back outside the plus phase only. The comparison is strict: with
  // start 10 and sravg_delay 5, cycles up to 15 give NO_SRAVG and cycle 16 is the first to keep
  // the network's state.
  if (sv.state != CtSRAvgVals::NO_SRAVG && ct_inhib_mod.sravg_delay > 0 && net->phase != LeabraNetwork::PLUS_PHASE &&
      !(net->ct_cycle - net->ct_sravg.start > ct_inhib_mod.sravg_delay))
    sv.state = CtSRAvgVals::NO_SRAVG;
}

// Counts updates and keeps the reciprocal as the normaliser, so four medium updates from zero give
// m_nrm 0.25. SRAVG_SM advances both counts; NO_SRAVG leaves counts and normalisers as they were.
void LeabraLayerSpec::Compute_SRAvg_Layer(LeabraLayer* lay, LeabraNetwork* net) {
  CtSRAvgVals& sv = lay->sravg_vals;
  if (sv.state == CtSRAvgVals::SRAVG_M || sv.state == CtSRAvgVals::SRAVG_SM) {
    sv.m_sum += 1.0f;
    // Dividing after the increment keeps the first update, from a zero sum, from dividing by zero.
    sv.m_nrm = 1.0f / sv.m_sum;
  }
  if (sv.state == CtSRAvgVals::SRAVG_S || sv.state == CtSRAvgVals::SRAVG_SM) {
    sv.s_sum += 1.0f;
    sv.s_nrm = 1.0f / sv.s_sum;
  }
}

bool LeabraLayerSpec::Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) {
  // these rules learn after the nothing phase of these orders
  const bool nothing_last =
      net->phase_order == LeabraNetwork::MINUS_PLUS_NOTHING || net->phase_order == LeabraNetwork::MINUS_PLUS_MINUS;
  const bool late_rule = net->learn_rule == LeabraNetwork::CTLEABRA_XCAL || net->learn_rule == LeabraNetwork::CTLEABRA_CAL;
  // False only when both conditions hold; a late rule under another phase order still learns at
  // the first plus phase.
  return !(nothing_last && late_rule);
}

bool LeabraLayerSpec::Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) {
  return net->learn_rule != LeabraNetwork::CTLEABRA_XCAL_C;
}

TA_SMARTREF_REG(LeabraLayerSpecRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(LeabraLayerSpec, LayerSpec, "Leabra layer specs, computes inhibitory input for all units in layer",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND STEM_BASE CAT_Leabra") {
  // These labels and values must match the InhibGroup enum, and the CONDSHOW conditions below
  // refer to the labels by name.
  reg.Enum<LeabraLayerSpec::InhibGroup>("InhibGroup", {
      {"ENTIRE_LAYER", 0, "treat entire layer as one inhibitory group (even if subgroups exist)"},
      {"UNIT_GROUPS", 1, "treat sub-groups of units within the layer as separate inhibitory groups"},
      {"LAY_AND_GPS", 2, "compute inhibition at both the layer and unit group level; a group gets the max of the two"}});
  reg.Member(&LeabraLayerSpec::inhib_group, "inhib_group", "CAT_Activation", "what to consider the inhibitory group (layer or unit subgroups, or both)");
  reg.Member(&LeabraLayerSpec::inhib, "inhib", "CAT_Activation", "how to compute inhibition -- for kwta modes, a single global inhibition value is computed for the entire layer");
  reg.Member(&LeabraLayerSpec::kwta, "kwta", "CONDSHOW_OFF_inhib_group:UNIT_GROUPS CAT_Activation", "desired activity level over entire layer (NOTE: used to set expected activity and act_avg values for ff_fb and unit_inhib)");
  reg.Member(&LeabraLayerSpec::gp_kwta, "gp_kwta", "CONDSHOW_OFF_inhib_group:ENTIRE_LAYER CAT_Activation", "desired activity level for units within unit groups (not for ENTIRE_LAYER)");
  reg.Member(&LeabraLayerSpec::lay_gp_inhib, "lay_gp_inhib", "CAT_Activation", "inhibition computed across layers within layer groups -- only applicable if the layer actually lives in a subgroup with other layers");
  reg.Member(&LeabraLayerSpec::unit_gp_inhib, "unit_gp_inhib", "CONDSHOW_ON_inhib_group:UNIT_GROUPS CAT_Activation", "inhibition computed across unit groups within the layer");
  reg.Member(&LeabraLayerSpec::clamp, "clamp", "CAT_Activation", "how to clamp external inputs to units (hard vs. soft)");
  reg.Member(&LeabraLayerSpec::decay, "decay", "CAT_Activation", "decay of activity state vars between trials and phases");
  reg.Member(&LeabraLayerSpec::cos_diff_lrate, "cos_diff_lrate", "CAT_Learning", "learning rate modulation by the layer's cosine difference between plus and minus phase activity");
  reg.Member(&LeabraLayerSpec::ct_inhib_mod, "ct_inhib_mod", "", "layer-level inhibitory modulation parameters, to be used instead of network-level values where needed");
  reg.Member(&LeabraLayerSpec::tie_brk, "tie_brk", "CAT_Activation", "break ties when all the units in the layer have similar netinputs");
  reg.Member(&LeabraLayerSpec::adapt_i, "adapt_i", "CAT_Activation", "adapt the inhibition: either the kwta point or g_bar.i");
  reg.Member(&LeabraLayerSpec::abs_net_adapt, "abs_net_adapt", "CAT_Learning", "adapt absolute netinput values (must call AbsRelNetin functions, not automatic)");
}

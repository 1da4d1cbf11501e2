// The PVLV dopamine layer and the tonic dopamine display.

#include "BaseSpec_Group.h"
#include "DaLayerSetup.h"
#include "LVeLayerSpec.h"
#include "LViLayerSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "MarkerConSpec.h"
#include "NVLayerSpec.h"
#include "OneToOnePrjnSpec.h"
#include "PVLVDaLayerSpec.h"
#include "PVLVTonicDaLayerSpec.h"
#include "PViLayerSpec.h"
#include "Projection.h"
#include "RecvBroadcast.h"
#include "RecvCons.h"
#include "taMisc.h"
#include "RewardLayers.h"

// Applies the same DaLayerSetup::Init as Defaults_impl, so a newly made spec and one reset to its
// defaults end up with the same layer settings.
void PVLVDaLayerSpec::Initialize() { DaLayerSetup::Init(this); }

// Init runs after the inherited defaults so that the dopamine settings win over whatever the base
// class has just put back.
void PVLVDaLayerSpec::Defaults_impl() {
  inherited::Defaults_impl();
  DaLayerSetup::Init(this);
}

// Carries da across the inherited member reset: it is copied out, the base resets the members, and
// the copy is written back. A tonic_da of 0.1 set on this spec is therefore still 0.1 afterwards,
// where a plain reset of da would give 0.
void PVLVDaLayerSpec::DefaultsMembers() {
  PVLVDaSpec keep;
  keep.Copy_(da);
  inherited::DefaultsMembers();
  da.Copy_(keep);
}

void PVLVDaLayerSpec::SetDa(LeabraLayer* lay, LeabraNetwork* net, float dav) {
  net->pvlv_dav = dav;
  lay->dav = dav;
  const float act = dav + da.tonic_da;
  FOREACH_LEAF(Unit, un, lay->units) {
    // A lesioned unit is left untouched and keeps whatever values it had.
    if (un->lesioned()) continue;
    LeabraUnit* u = static_cast<LeabraUnit*>(un);
    u->dav = dav;
    u->da = 0.0f;
    // The value is written straight into each activation variable, bypassing any activation
    // function, so code that reads act_eq or act_nd sees the same number as code that reads act.
    // It may be negative.
    u->ext = u->act = u->net = u->act_eq = u->act_nd = u->act_lrn = act;
  }
}

// Gathers the LV and PV contributions from the sending layers, picks or adds them, and hands the
// result to SetDa. With da_gain 1, pv_gain 0.5, pv 0.4 and lv 0.1, a trial with a primary value
// gives 0.2, or 0.3 with add_pv_lv, and a trial without one gives 0.1.
void PVLVDaLayerSpec::Compute_Da(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_Da")) return;
  // The searches take idx as an argument, but its value is not used here; the layers they return
  // are what counts.
  int idx = -1;
  LeabraLayer* lve = FindLayerFmSpec(lay, idx, LVeLayerSpec::StatTypeDef());
  LeabraLayer* lvi = FindLayerFmSpec(lay, idx, LViLayerSpec::StatTypeDef());
  LeabraLayer* pvi = FindLayerFmSpec(lay, idx, PViLayerSpec::StatTypeDef());
  LeabraLayer* nv = FindLayerFmSpec(lay, idx, NVLayerSpec::StatTypeDef());
  // The static casts rest on the searches above, which ask for a layer by its spec type. A layer
  // that was not found gives a null spec, caught by the next test.
  LVeLayerSpec* lve_sp = lve ? static_cast<LVeLayerSpec*>(lve->GetLeabraLayerSpec()) : nullptr;
  PViLayerSpec* pvi_sp = pvi ? static_cast<PViLayerSpec*>(pvi->GetLeabraLayerSpec()) : nullptr;
  // LVe and PVi are both required. LVi is required just when the LV computation is not
  // goal-driven, so below this point lvi may still be null, and nv is optional throughout.
  if (!lve_sp || !pvi_sp || (!lve_sp->lv.gd_pvlv && !lvi)) {
    // an unchecked configuration: no dopamine, said once per layer rather than every cycle
    if (missing_reported_.First(lay)) {
      // One missing layer is named per message, in the order LVe, PVi, LVi: if both LVe and PVi
      // are absent, the message speaks of LVe.
      taMisc::Error("PVLVDaLayerSpec: layer", lay->name, "did not find its", !lve_sp ? "LVe" : (!pvi_sp ? "PVi" : "LVi"),
                    "input layer: it computes no dopamine until it does -- run the network's configuration check");
    }
    // Writing zero, rather than just returning, keeps an earlier cycle's dopamine from lingering
    // in the network and units. The activations still show tonic_da.
    SetDa(lay, net, 0.0f);
    return;
  }
  // Forgetting the earlier report lets the message appear again if the inputs go missing later on.
  missing_reported_.Clear(lay);
  float lv = lve_sp->Compute_LVDa(lve, lvi, net);
  // Novelty is added to the LV part, so it shares the fate of LV: a trial with a primary value
  // ignores it unless add_pv_lv is on.
  if (nv) lv += static_cast<NVLayerSpec*>(nv->GetLeabraLayerSpec())->Compute_NVDa(nv, net);
  // This call is needed even on trials that end up using LV alone, because it also stores the PV
  // delta in the PVi units' dav, from which Update_PVPrior later takes the prior delta.
  const float pv = pvi_sp->Compute_PVDa(pvi, net);
  float dav;
  // Either an actual external reward or a detected expectation selects PV, so an expected reward
  // that fails to come can still produce a negative PV signal. In phase 0 Compute_PVDa returns 0,
  // which makes the PV term zero there.
  if (net->ext_rew_avail || net->pv_detected) {
    dav = da.da_gain * da.pv_gain * pv;
    // The LV part is scaled by da_gain alone; pv_gain exists to balance PV against it.
    if (da.add_pv_lv) dav += da.da_gain * lv;
  } else {
    dav = da.da_gain * lv;
  }
  SetDa(lay, net, dav);
}

void PVLVDaLayerSpec::Send_Da(LeabraLayer* lay, LeabraNetwork* net) { RecvBroadcast::SendActToDav(lay, net); }

// The order matters: the value must be computed before it is sent, or receivers would get the
// previous cycle's dopamine, and the inherited statistics come last so that they see the
// activations SetDa has just written.
void PVLVDaLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  Compute_Da(lay, net);
  Send_Da(lay, net);
  inherited::Compute_CycleStats(lay, net);
}

// The external flag is cleared before the inherited clamping looks at the layer, which leaves the
// activations to SetDa.
void PVLVDaLayerSpec::Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) {
  lay->UnSetExtFlag(Unit::EXT);   // input data never clamps this layer
  lay->hard_clamped = false;
  inherited::Compute_HardClamp(lay, net);
}

// Checks the layer through its first unit, taken as a sample of how all units are connected, and
// repairs marker projections that made no connections. An empty layer fails without a message of
// its own.
bool PVLVDaLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  bool rval = true;
  DaLayerSetup::CheckDaUnitSpec(lay, quiet, rval, true);
  Unit* u = lay->units.Leaf(0);
  if (!u) return false;
  bool found_lve = false, found_pvi = false;
  for (int g = 0; g < u->recv.size; ++g) {
    RecvCons* rg = u->recv.FastEl(g);
    // Dopamine inputs count just when they arrive over marker connections; an LVe layer connected
    // with another connection spec is treated as not found.
    if (!MarkerConSpec::IsMarker(rg->GetConSpec()) || !rg->prjn) continue;
    Projection* p = rg->prjn;
    if (rg->size == 0) {
      // the sender's unit 0 holds its value, not a code unit: pair from unit 1 on
      BaseSpec_Group* gp = p->GetPrjnSpec() ? dynamic_cast<BaseSpec_Group*>(p->GetPrjnSpec()->GetOwner()) : nullptr;
      bool nw = false;
      // Looks for the one-to-one spec by name in the group that owns the current projection spec,
      // and creates it there if absent; nw tells which of the two happened.
      auto* os = gp ? dynamic_cast<OneToOnePrjnSpec*>(gp->FindMakeSpec("VTAOneToOnePrjn", OneToOnePrjnSpec::StatTypeDef(), nw))
                    : nullptr;
      if (os) {
        os->send_start = 1;
        p->SetPrjnSpec(os);
        // The check fails only if the spec had to be made, since the connections then have to be
        // built anew. A spec that already existed is assigned without a message.
        taMisc::CheckError(nw, quiet, rval,
                           "requires a special projection spec that I just made -- you will have to re-build the "
                           "network and re-init -- save project after this change");
      }
    }
    Layer* fm = p->from.ptr();
    LeabraLayerSpec* fs = fm && fm->InheritsFrom(LeabraLayer::StatTypeDef())
                              ? static_cast<LeabraLayer*>(fm)->GetLeabraLayerSpec()
                              : nullptr;
    // The test is reached after a repair as well, so an LVe or PVi layer whose projection was
    // empty still counts as found.
    if (fs && fs->InheritsFrom(LVeLayerSpec::StatTypeDef())) found_lve = true;
    if (fs && fs->InheritsFrom(PViLayerSpec::StatTypeDef())) found_pvi = true;
  }
  // The two tests are reported separately, so one run can name both missing layers.
  taMisc::CheckError(!found_lve, quiet, rval, "did not find LVe layer to get Da from!");
  taMisc::CheckError(!found_pvi, quiet, rval, "did not find PVi layer to get Da from!");
  return rval;
}

void PVLVDaLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "PVLVDaLayerSpec Computation:\n"
      "Computes the dopamine (Da) value from the PVLV layers: when a primary value is present or expected "
      "(external reward or pv_detected), the PV delta of the PVi layer, else the LV delta of the LVe/LVi layers "
      "(plus the novelty delta of an NV layer). No learning takes place in this layer.\n\n"
      "PVLVDaLayerSpec Configuration:\n"
      "Use the Wizard PVLV button to automatically configure the layers.\n"
      "Receives projections with a MarkerConSpec from the PVLV layers. This layer must be after recv layers in "
      "list of layers.\n"
      "The unit spec's activation and clamp ranges must include negative values (act_range and clamp_range -2 to "
      "2), since negative dopamine is a negative activation.");
}

// ---------------------------------------------------------------- tonic display

void PVLVTonicDaLayerSpec::Initialize() {
  // Each member is marked unique before it is set; otherwise a parent spec's values could replace
  // these settings through spec inheritance.
  SetUnique("decay", true);
  decay.event = 0.0f;
  SetUnique("kwta", true);
  kwta.k_from = KWTASpec::USE_K;
  kwta.k = 3;
  SetUnique("inhib_group", true);
  inhib_group = ENTIRE_LAYER;
  SetUnique("inhib", true);
  inhib.type = LeabraInhibSpec::KWTA_INHIB;
  inhib.kwta_pt = 0.25f;
  SetUnique("ct_inhib_mod", true);
  ct_inhib_mod.use_sin = true;
  ct_inhib_mod.burst_i = 0.0f;
  ct_inhib_mod.trough_i = 0.0f;
  SetUnique("scalar", true);
  scalar.rep = ScalarValSpec::GAUSSIAN;
  scalar.un_width = 0.2f;
  scalar.norm_width = true;
  SetUnique("unit_range", true);
  unit_range.Set(-0.2f, 1.2f);
}

// every unit keeps its own place in the flat table (so no connection names the null unit), but
// the unit passes skip them all: only this spec sets them
void PVLVTonicDaLayerSpec::BuildUnits_Threads(LeabraLayer* lay, LeabraNetwork* net) {
  // The inherited call must come first, because it creates the units whose flags are then set.
  inherited::BuildUnits_Threads(lay, net);
  FOREACH_LEAF(Unit, u, lay->units) u->SetUnitFlagState(Unit::LAYER_SET, true);
}

// Shows the tonic level in each unit group. It stands in for the inhibition step, so a program's
// change to pvlv_tonic_da appears on the next cycle without any net input or competition.
void PVLVTonicDaLayerSpec::Clamp_Da(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Clamp_Da")) return;
  lay->SetExtFlag(Unit::EXT);
  ForGroups(lay, [&](Layer::AccessMode m, int g) {
    LeabraUnit* u0 = Unit0(lay, m, g);
    if (!u0) return;
    // Unit 0's ext is the input to ClampValue_ugp, which spreads it as the group's pattern, so it
    // has to be set first. A group without a unit 0 is skipped and the others go on.
    u0->ext = net->pvlv_tonic_da;
    ClampValue_ugp(lay, m, g, net, 1.0f);
  });
  // Run once, after all groups have their ext pattern, to turn those external values into
  // activations for the whole layer.
  HardClampExt(lay, net);
}

bool PVLVTonicDaLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  bool ignored = true;   // the repairs are said, as warnings, and do not fail the check
  DaLayerSetup::CheckDaUnitSpec(ly, quiet, ignored, true, false);
  return true;
}

void PVLVTonicDaLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "PVLVTonicDaLayerSpec Computation:\n"
      "Displays the tonic dopamine level, the network's pvlv_tonic_da (set by programs or other layers), clamped "
      "onto the units as a scalar value. It computes nothing else and does not learn.\n\n"
      "PVLVTonicDaLayerSpec Configuration:\n"
      "No projections are needed. The unit spec's activation and clamp ranges must include negative values, since "
      "negative dopamine is a negative activation.");
}

TA_TYPE_REG(PVLVDaSpec, SpecMemberBase, "specs for PVLV da parameters", "INLINE CAT_Leabra") {
  reg.Member(&PVLVDaSpec::da_gain, "da_gain", "DEF_0:2 MIN_0", "multiplier for dopamine values");
  reg.Member(&PVLVDaSpec::tonic_da, "tonic_da", "DEF_0",
             "set a tonic 'dopamine' (DA) level (offset to add to da values)");
  reg.Member(&PVLVDaSpec::pv_gain, "pv_gain", "DEF_1;0.1;0.5 MIN_0",
             "extra gain for PV signal -- if doing add_pv_lv, PV dopamine can be much larger than LV dopamine");
  reg.Member(&PVLVDaSpec::add_pv_lv, "add_pv_lv", "DEF_false",
             "if reward is expected or delivered, add PV and LV dopamine signals (otherwise only the PV signal is "
             "used)");
}

namespace {
// Shared by both layer spec registrations below, so a change here affects the two types alike.
const char* kOpts = "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
                    "UAE_IN_PROGRAM EXPAND CAT_Leabra";
}

// Registered under LeabraLayerSpec, unlike the tonic display, which derives from PVLVLayerSpec:
// here each unit carries the plain dopamine number, whereas the display spreads its value over a
// group as a scalar code.
TA_TYPE_REG(PVLVDaLayerSpec, LeabraLayerSpec,
            "computes PVLV dopamine (Da) signal: typically if(ER), da = PVe-PVi, else LVe - LVi", kOpts) {
  reg.Member(&PVLVDaLayerSpec::da, "da", "", "parameters for the pvlv da computation");
  reg.Method(&PVLVDaLayerSpec::Send_Da, "Send_Da", "CAT_Activation NULL_OK",
             "send the da value to sending projections: every cycle", {"lay", "net"});
  reg.Method(&PVLVDaLayerSpec::HelpConfig, "HelpConfig", "BUTTON CAT_Structure", "get help message for configuring this spec");
  reg.Method(&PVLVDaLayerSpec::Compute_Da, "Compute_Da", "CAT_Activation",
             "compute the da value based on recv projections: every cycle", {"lay", "net"});
}

TA_TYPE_REG(PVLVTonicDaLayerSpec, PVLVLayerSpec,
            "display of tonic dopamine level -- just clamps the current value which is always stored in "
            "network->pvlv_tonic_da and is the definitive value (which can be manipulated by other layers) that is "
            "just reflected in this layer -- does not do any actual computation",
            kOpts) {
  reg.Method(&PVLVTonicDaLayerSpec::Clamp_Da, "Clamp_Da", "CAT_Activation",
             "clamp the network's tonic dopamine value onto the layer", {"lay", "net"});
}

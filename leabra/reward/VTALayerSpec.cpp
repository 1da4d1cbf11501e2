/*
 * Turns the average activations of four input layers into one dopamine value per cycle and spreads
 * it. Compute_CycleStats sets the order: Compute_Da finds the inputs with GetRecvLayers and writes
 * the value to the network, the layer and the units, then Send_Da passes the units' activations
 * on, and the base statistics come last. The reward and primary value flags of the network are set
 * in the same step. CheckConfig_Layer uses the same search, so the check and the computation agree
 * on which inputs count as found.
 */
#include "VTALayerSpec.h"

#include <algorithm>

#include "DaLayerSetup.h"
#include "LHbRMTgUnitSpec.h"
#include "LearnDriverLayerSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "MarkerConSpec.h"
#include "PPTgUnitSpec.h"
#include "Projection.h"
#include "RecvBroadcast.h"
#include "RecvCons.h"
#include "taMisc.h"
#include "RewardLayers.h"
#include "TypeRegRef.h"

void VTALayerSpec::Initialize() { DaLayerSetup::Init(this); }

void VTALayerSpec::Defaults_impl() {
  inherited::Defaults_impl();
  // Follows the base defaults so that these settings prevail; Initialize applies the same set.
  DaLayerSetup::Init(this);
}

bool VTALayerSpec::GetRecvLayers(LeabraLayer* lay, LeabraLayer*& pptg_lay, LeabraLayer*& lhb_lay,
                                 LeabraLayer*& pospv_lay, LeabraLayer*& vspatch_lay) {
  // Cleared before any return, so null means not found whatever the result is.
  pptg_lay = lhb_lay = pospv_lay = vspatch_lay = nullptr;
  Unit* u0 = lay->units.Leaf(0);
  // False means that the layer has no units. A true result can still leave some of the pointers
  // null, so callers have to test them.
  if (!u0) return false;
  for (int g = 0; g < u0->recv.size; ++g) {
    const RecvCons* rg = u0->recv.FastEl(g);
    // Projections with another kind of connection spec are passed over, even when they come from a
    // layer that would match.
    if (!MarkerConSpec::IsMarker(rg->GetConSpec())) continue;
    Layer* from = rg->prjn ? rg->prjn->from.ptr() : nullptr;
    if (!from || !from->InheritsFrom(LeabraLayer::StatTypeDef())) continue;
    LeabraLayer* fl = static_cast<LeabraLayer*>(from);
    const UnitSpec* us = fl->GetUnitSpec();
    const LeabraLayerSpec* ls = fl->GetLeabraLayerSpec();
    // The first test that matches decides, in the order unit spec, layer spec, name: a layer with
    // a PPTgUnitSpec counts as PPTg even with Patch in its name. If two layers match the same
    // kind, the later projection wins.
    if (us && us->InheritsFrom(PPTgUnitSpec::StatTypeDef())) pptg_lay = fl;
    else if (us && us->InheritsFrom(LHbRMTgUnitSpec::StatTypeDef())) lhb_lay = fl;
    else if (ls && ls->InheritsFrom(LearnDriverLayerSpec::StatTypeDef())) pospv_lay = fl;
    else if (fl->name.contains("Patch")) vspatch_lay = fl;
  }
  return true;
}

void VTALayerSpec::Compute_Da(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_Da")) return;
  LeabraLayer *pptg_lay, *lhb_lay, *pospv_lay, *vsp_lay;
  // The result needs no test here, because a failed search leaves the four pointers null and they
  // are tested next.
  GetRecvLayers(lay, pptg_lay, lhb_lay, pospv_lay, vsp_lay);
  if (!pptg_lay || !lhb_lay || !pospv_lay || !vsp_lay) {
    // a missing input counts as silent; said once per layer, not every cycle
    if (missing_reported_.First(lay)) {
      taMisc::Error("VTALayerSpec: layer", lay->name,
                    "is missing one of its PPTg, LHbRMTg, PosPV or VS Patch inputs; the missing ones count as 0 --",
                    "run the network's configuration check for details");
    }
  } else {
    // Finding all four inputs re-arms the report, so a layer that loses one later is reported
    // again.
    missing_reported_.Clear(lay);
  }
  const float pptg = pptg_lay ? pptg_lay->acts.avg : 0.0f;
  const float lhb = lhb_lay ? lhb_lay->acts.avg : 0.0f;
  const float pospv = pospv_lay ? pospv_lay->acts.avg : 0.0f;
  const float vsp = vsp_lay ? vsp_lay->acts.avg : 0.0f;
  // The prediction can cancel the primary value but not push it below 0: with pospv 0 and vsp 0.3
  // this gives 0, not -0.3. An omitted reward therefore lowers dopamine through lhb and not
  // through this term.
  const float pv = std::max(0.0f, pospv - vsp);
  // The two sources of block add up, and the factor stops at 0, so strong blocking removes a burst
  // without reversing its sign.
  const float block = std::max(0.0f, 1.0f - (lv_block.pos_pv * pv + lv_block.dip * lhb));
  // With all gains and both block factors at 1, pptg 0.5, lhb 0.2, pospv 0.6 and vsp 0.4 give pv
  // 0.2 and block 1 - (0.2 + 0.2) = 0.6, so dav is 0.6 * 0.5 + 0.2 - 0.2 = 0.3.
  const float dav = da.da_gain * (da.burst_gain * block * pptg + da.pv_gain * pv - da.dip_gain * lhb);
  // a reward is available only when the positive PV input shows one: reward detection, LV
  // learning, the PV/LV choice of the dopamine and the epoch's average reward all depend on
  // ext_rew_avail, so claiming one every cycle would make every trial a reward trial
  net->ext_rew_avail = pospv >= da.pv_thr;
  // The reward is pospv before the prediction is taken off, so a fully predicted reward is still
  // reported although its pv is 0.
  net->ext_rew = net->ext_rew_avail ? pospv : -1.1f;   // -1.1: the no-reward value of ext_rew
  // Either input is enough. With both thresholds at 0.1, pospv 0 and vsp 0.3 set pv_detected while
  // ext_rew_avail stays false: a value was predicted but did not come.
  net->pv_detected = pospv >= da.pv_thr || vsp >= da.vsp_thr;
  net->pvlv_dav = dav;
  lay->dav = dav;
  // The tonic level enters the activations, while the dav of the network, the layer and these
  // units stays purely phasic. Send_Da sends act, so the receiving units get the tonic level as
  // well.
  const float act = dav + da.tonic_da;
  FOREACH_LEAF(Unit, un, lay->units) {
    if (un->lesioned()) continue;
    LeabraUnit* u = static_cast<LeabraUnit*>(un);
    u->dav = dav;
    u->da = 0.0f;
    // No range is applied here, so a negative dopamine value stays negative in these variables.
    u->ext = u->net = u->act = u->act_nd = u->act_eq = u->act_lrn = act;
  }
}

void VTALayerSpec::Send_Da(LeabraLayer* lay, LeabraNetwork* net) { RecvBroadcast::SendActToDav(lay, net); }

void VTALayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  // Must come before Send_Da, which would otherwise send the activations of the cycle before.
  Compute_Da(lay, net);
  Send_Da(lay, net);
  inherited::Compute_CycleStats(lay, net);
}

void VTALayerSpec::Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) {
  lay->UnSetExtFlag(Unit::EXT);   // input data never clamps this layer
  lay->hard_clamped = false;
  inherited::Compute_HardClamp(lay, net);
}

bool VTALayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  bool rval = true;
  DaLayerSetup::CheckDaUnitSpec(lay, quiet, rval, false);
  // Without units there are no receive groups to search, so the check ends here.
  if (lay->units.leaves == 0) return false;
  LeabraLayer *pptg_lay, *lhb_lay, *pospv_lay, *vsp_lay;
  GetRecvLayers(lay, pptg_lay, lhb_lay, pospv_lay, vsp_lay);
  // None of these four checks returns early, so a single run covers every input that is missing.
  taMisc::CheckError(!pptg_lay, quiet, rval, "did not find PPTg layer to get Da bursts from (looks for PPTgUnitSpec)");
  taMisc::CheckError(!lhb_lay, quiet, rval,
                     "did not find LHbRMTg layer to get Da dips from (looks for LHbRMTgUnitSpec)");
  taMisc::CheckError(!pospv_lay, quiet, rval,
                     "did not find PosPV layer to get positive PV from -- looks for LearnDriverLayerSpec");
  taMisc::CheckError(!vsp_lay, quiet, rval,
                     "did not find VS Patch Indir layer to get pos PV shunting (cancelling) signal from (looks for "
                     "layer with Patch in name)");
  return rval;
}

void VTALayerSpec::HelpConfig() {
  taMisc::Confirm(
      "VTALayerSpec Computation:\n"
      "Computes the dopamine value from PPTg bursts (the positive change of learned value), LHbRMTg dips, and the "
      "positive primary value (PosPV, a LearnDriverLayerSpec layer) less its prediction by the VS patch indirect "
      "layer; positive PV and dips block the bursts. The layer does not learn.\n\n"
      "VTALayerSpec Configuration:\n"
      "The inputs arrive through MarkerConSpec projections from the PPTg (PPTgUnitSpec), LHbRMTg (LHbRMTgUnitSpec), "
      "PosPV and VS patch indirect (Patch in the name) layers; this layer must be after them in the list of layers. "
      "The unit spec's activation and clamp ranges must include negative values, since negative dopamine is a "
      "negative activation.");
}

TA_TYPE_REG(gdPVLVDaSpec, SpecMemberBase, "specs for gdPVLV da parameters", "INLINE CAT_Leabra") {
  // The DEF_ options restate what Defaults_init assigns in the header, for da_gain as a range
  // around it, so a changed default has to be changed in both places.
  reg.Member(&gdPVLVDaSpec::da_gain, "da_gain", "DEF_0:2 MIN_0", "multiplier for dopamine values");
  reg.Member(&gdPVLVDaSpec::tonic_da, "tonic_da", "DEF_0",
             "set a tonic 'dopamine' (DA) level (offset to add to da values)");
  reg.Member(&gdPVLVDaSpec::burst_gain, "burst_gain", "DEF_1", "gain on bursts from PPTg");
  reg.Member(&gdPVLVDaSpec::dip_gain, "dip_gain", "DEF_1", "gain on dips from LHbRMTg");
  reg.Member(&gdPVLVDaSpec::pv_gain, "pv_gain", "DEF_1", "gain on positive PV component of total phasic DA signal "
             "(net after VSPatch inhibition)");
  reg.Member(&gdPVLVDaSpec::pv_thr, "pv_thr", "DEF_0.1",
             "threshold on the positive PV layer's activity for a primary value (and an external reward) to count "
             "as present");
  reg.Member(&gdPVLVDaSpec::vsp_thr, "vsp_thr", "DEF_0.1",
             "threshold on the VS patch indirect layer's activity for setting pv_detected");
}

TA_TYPE_REG(LVBlockSpec, SpecMemberBase, "specs for how PV and dip signals block LV signals in dopamine",
            "INLINE CAT_Leabra") {
  // With pos_pv 0.5, a pv of 0.4 and no dip, bursts keep 1 - 0.2 = 0.8 of their size.
  reg.Member(&LVBlockSpec::pos_pv, "pos_pv", "",
             "down-regulate LV by factor of: (1 - pos_pv * pv) for positive pv signals (e.g., from LHA etc) -- the "
             "larger this value, the more LV is blocked -- if it is 0, then there is no LV block at all -- net "
             "actual block is 1 - sum over both sources of block");
  reg.Member(&LVBlockSpec::dip, "dip", "",
             "down-regulate LV by factor of: (1 - dip * lhb_rmtg) for da dip signals coming from the LHbRMTg sytem "
             "-- the larger this value, the more LV is blocked -- if it is 0, then there is no LV block at all -- "
             "net actual block is 1 - sum over both sources of block");
}

TA_TYPE_REG(VTALayerSpec, LeabraLayerSpec,
            "Models the Ventral Tegmental Area: computes the gdPVLV dopamine (Da) signal from PPTg and LHbRMTg input "
            "projections, and also a direct input from a positive valence PV layer, and shunting inhibition from "
            "the VS patch indirect layer",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Member(&VTALayerSpec::da, "da", "", "parameters for the pvlv da computation");
  reg.Member(&VTALayerSpec::lv_block, "lv_block", "", "how LV signals are blocked by PV and LHbRMTg dip signals");
  reg.Method(&VTALayerSpec::Send_Da, "Send_Da", "CAT_Activation NULL_OK",
             "send the da value to sending projections: every cycle", {"lay", "net"});
  reg.Method(&VTALayerSpec::HelpConfig, "HelpConfig", "BUTTON CAT_Structure", "get help message for configuring this spec");
  // The four layer arguments are references that the call fills in, so they may come in null; lay
  // has no such option and must be given.
  RegRefMethod(reg, &VTALayerSpec::GetRecvLayers, "GetRecvLayers", "CAT_Activation NULL_OK_1 NULL_OK_2 NULL_OK_3 NULL_OK_4",
               "get the recv layers..",
               {"lay", "pptg_lay", "lhb_lay", "pospv_lay", "vspatch_lay"});
  reg.Method(&VTALayerSpec::Compute_Da, "Compute_Da", "CAT_Activation",
             "compute the da value based on recv projections from PPTg and LHbRMTg", {"lay", "net"});
}

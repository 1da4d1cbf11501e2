/*
 * Recomputes one reward value every cycle and clamps it onto the layer's unit groups: the plain
 * prediction in the minus phase, the discounted prediction combined with the external reward in
 * later phases. Both inputs are read straight from the first unit of the sending layers, found
 * through marker projections, so connection weights play no part. TdLayerSpec later takes the
 * difference between the phases as td. The configuration check matters because a missing or
 * unmarked projection leaves its input at 0, which at run time looks just like a real zero.
 */
#include "TDRewIntegLayerSpec.h"

#include <algorithm>

#include "ExtRewLayerSpec.h"
#include "MarkerConSpec.h"
#include "Projection.h"
#include "RecvCons.h"
#include "RewardLayers.h"
#include "TDRewPredLayerSpec.h"
#include "TdChecks.h"

void TDRewIntegLayerSpec::Initialize() {
  // rew_integ is not set here: it starts from its own Initialize, with discount 0.8 and the sum
  // form.
  reward::SetTdValueDefaults(this);
}

void TDRewIntegLayerSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  rew_integ.UpdateAfterEdit_NoGui();
}

void TDRewIntegLayerSpec::Compute_ApplyInhib(LeabraLayer* lay, LeabraNetwork* net) {
  lay->SetExtFlag(Unit::EXT);
  // Both start at 0, so an input that is not found counts as no prediction or no reward. The
  // values are assigned, not summed: with two marked projections from the same kind of layer, the
  // later one in recv order wins.
  float rp = 0.0f, r = 0.0f;
  if (Unit* u = reward::FirstUnit(lay)) {
    for (int g = 0; g < u->recv.size; ++g) {
      RecvCons* cg = u->recv.FastEl(g);
      Layer* fm = cg->prjn ? cg->prjn->from.ptr() : nullptr;
      if (!fm || !MarkerConSpec::IsMarker(cg->GetConSpec()) || !fm->InheritsFrom(LeabraLayer::StatTypeDef())) continue;
      LeabraLayerSpec* fs = static_cast<LeabraLayer*>(fm)->GetLeabraLayerSpec();
      const LeabraUnit* fu = reward::FirstUnit(fm);
      if (!fs || !fu) continue;
      if (fs->InheritsFrom(TDRewPredLayerSpec::StatTypeDef())) rp = fu->act_eq;
      else if (fs->InheritsFrom(ExtRewLayerSpec::StatTypeDef())) r = fu->act_eq;
    }
  }
  float v = rp;
  // The minus phase leaves out both discount and reward, so a reward shows up only in the phase
  // difference. With rp = 1.0, r = 0.5 and discount 0.8, the minus phase gives 1.0 and later
  // phases 0.8 + 0.5 = 1.3, or max(0.8, 0.5) = 0.8 with max_r_v.
  if (net->phase_no > 0) {
    v = rew_integ.discount * rp;
    v = rew_integ.max_r_v ? std::max(v, r) : v + r;
  }
  ForGroups(lay, [&](Layer::AccessMode m, int g) {
    // Each group receives the same v. The value goes into ext of the group's first unit before
    // ClampValue_ugp, which takes the value to clamp from there.
    LeabraUnit* u0 = reward::ValueUnit(lay, m, g);
    if (!u0) return;
    u0->ext = v;
    ClampValue_ugp(lay, m, g, net, 1.0f);
  });
  // Applied once, after the loop has prepared the ext values of the groups.
  HardClampExt(lay, net);
}

bool TDRewIntegLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  LeabraNetwork* net = static_cast<LeabraNetwork*>(lay->own_net);
  bool rval = true;
  if (!reward::CheckTdUnitType(lay, quiet, rval)) return false;
  // Forces the phase2 decay to 0 on each check that gets this far, so a value edited by the user
  // does not survive. This happens without a message, unlike the repairs made through
  // ReportRepair.
  SetUnique("decay", true);
  decay.phase2 = 0.0f;
  if (!reward::CheckTdUnitSpec(lay, quiet, rval)) return false;
  Unit* u = reward::FirstUnit(lay);
  if (!u) return false;
  Layer* pred = nullptr;
  Layer* ext = nullptr;
  bool pred_marked = false, ext_marked = false;
  // Looks at the first unit's groups only, as Compute_ApplyInhib does. Unmarked projections are
  // recorded here as well, so that a projection from the right layer with the wrong spec gets its
  // own message instead of being reported as missing.
  for (int g = 0; g < u->recv.size; ++g) {
    RecvCons* cg = u->recv.FastEl(g);
    Layer* fm = cg->prjn ? cg->prjn->from.ptr() : nullptr;
    if (!fm || fm == lay || !fm->InheritsFrom(LeabraLayer::StatTypeDef())) continue;
    LeabraLayerSpec* fs = static_cast<LeabraLayer*>(fm)->GetLeabraLayerSpec();
    if (!fs) continue;
    const bool marked = MarkerConSpec::IsMarker(cg->GetConSpec());
    if (fs->InheritsFrom(TDRewPredLayerSpec::StatTypeDef())) {
      pred = fm;
      pred_marked = marked;
    } else if (fs->InheritsFrom(ExtRewLayerSpec::StatTypeDef())) {
      ext = fm;
      ext_marked = marked;
    }
  }
  // The tests stop at the first failure, and pred has to be known before its place in the layer
  // list can be compared.
  if (taMisc::CheckError(!pred, quiet, rval, "requires recv projection from TDRewPredLayerSpec!")) return false;
  if (taMisc::CheckError(reward::IsAfter(net, pred, lay), quiet, rval,
                         "reward prediction layer must be *before* this layer in list of layers -- it is now after, "
                         "won't work"))
    return false;
  // the values are read only through marker projections: any other spec would leave them at 0
  if (taMisc::CheckError(!pred_marked, quiet, rval,
                         "requires the recv projection from the TDRewPredLayerSpec layer to use a MarkerConSpec -- the "
                         "prediction is read only through marker projections, it now reads 0 -- please fix!"))
    return false;
  // The external reward is mandatory here, although Compute_ApplyInhib would run without it and
  // simply use r = 0.
  if (taMisc::CheckError(!ext, quiet, rval, "TD requires recv projection from ExtRewLayerSpec!")) return false;
  if (taMisc::CheckError(reward::IsAfter(net, ext, lay), quiet, rval,
                         "external reward layer must be *before* this layer in list of layers -- it is now after, "
                         "won't work"))
    return false;
  if (taMisc::CheckError(!ext_marked, quiet, rval,
                         "requires the recv projection from the ExtRewLayerSpec layer to use a MarkerConSpec -- the "
                         "reward is read only through marker projections, it now reads 0 -- please fix!"))
    return false;
  return true;
}

void TDRewIntegLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "TDRewIntegLayerSpec Computation:\n"
      "Integrates reward predictions from TDRewPred layer, and external actual rewards from ExtRew layer.  Plus-minus "
      "phase difference is td value.\n\n"
      "- Minus phase = previous expected reward V^(t) copied directly from TDRewPred layer.\n"
      "- Plus phase = integration of ExtRew r(t) and new TDRewPred computing V^(t+1)).\n"
      "- No learning.\n\n"
      "TDRewIntegLayerSpec Configuration:\n"
      "- Requires 2 input projections, from TDRewPred, ExtRew layers.\n"
      "- Sending connection to TdLayerSpec(s) (marked with MarkerConSpec) (to compute the td change in expected "
      "rewards as computed by this layer)\n"
      "- This layer must be before the TdLayerSpec layer in list of layers");
  inherited::HelpConfig();
}

TA_TYPE_REG(TDRewIntegSpec, SpecMemberBase, "misc specs for TDRewIntegLayerSpec", "INLINE CAT_Leabra") {
  reg.Member(&TDRewIntegSpec::discount, "discount", "", "discount factor for V(t+1) from TDRewPredLayer");
  reg.Member(&TDRewIntegSpec::max_r_v, "max_r_v", "",
             "represent the maximum of extrew (r) and tdrewpred estimate of V(t+1) instead of the sum of these two "
             "factors -- produces a kind of \"absorbing\" reward function instead of a cumulative reward function");
}

TA_TYPE_REG(TDRewIntegLayerSpec, ScalarValLayerSpec,
            "integrates perceived and external rewards: delta over phases = DA td-like signal. minus phase = "
            "prev exp rew V^(t), plus phase = extrew (r) + tdrewpred computing V(t+1)",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Member(&TDRewIntegLayerSpec::rew_integ, "rew_integ", "", "misc specs for TDRewIntegLayerSpec");
}

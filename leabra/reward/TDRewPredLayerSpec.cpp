/*
 * Carries a reward prediction from one trial to the next and turns the td signal into its learning
 * target. In phase 0 the values saved in misc_1 are clamped back as V(t); in later phases the
 * layer settles freely. When the last phase ends, PostSettle saves the settled state for the next
 * trial and then replaces the plus-phase state with V(t) + td. Learning is held back until that
 * phase, and misc_1 is the link between trials, so other code must not reuse it on these units.
 */
#include "TDRewPredLayerSpec.h"

#include "MarkerConSpec.h"
#include "Projection.h"
#include "RecvCons.h"
#include "RewardLayers.h"
#include "TDRewPredConSpec.h"
#include "TdChecks.h"

void TDRewPredLayerSpec::Initialize() {
  reward::SetTdValueDefaults(this);
}

void TDRewPredLayerSpec::Init_Acts(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Init_Acts(lay, net);
  ForGroups(lay, [&](Layer::AccessMode m, int g) {
    if (LeabraUnit* u = reward::ValueUnit(lay, m, g)) u->misc_1 = 0.0f;
  });
}

void TDRewPredLayerSpec::Compute_SavePred(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_SavePred")) return;
  const int n = lay->UnitAccess_NUnits(acc_md);
  // The same limit stands in Compute_ClampPred and Compute_TdPlusPhase_ugp, so a group of fewer
  // than three units is neither saved, clamped nor given a target.
  if (n < 3) return;
  for (int i = 0; i < n; ++i) {
    LeabraUnit* u = LeabraUnit::FromUnit(lay->UnitAccess(acc_md, i, gpidx));
    // The whole group is saved, not just its value unit, so the next minus phase can show the same
    // pattern again without encoding it anew.
    if (u && !u->lesioned()) u->misc_1 = u->act_eq;
  }
}

void TDRewPredLayerSpec::Compute_ClampPred(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_ClampPred")) return;
  const int n = lay->UnitAccess_NUnits(acc_md);
  if (n < 3) return;
  for (int i = 0; i < n; ++i) {
    LeabraUnit* u = LeabraUnit::FromUnit(lay->UnitAccess(acc_md, i, gpidx));
    if (!u || u->lesioned()) continue;
    // Only the flag and ext are set here; Compute_HardClamp follows with HardClampExt to apply
    // them.
    u->SetExtFlag(Unit::EXT);
    u->ext = u->misc_1;
  }
}

void TDRewPredLayerSpec::Compute_ClampPrev(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_ClampPrev")) return;
  ForGroups(lay, [&](Layer::AccessMode m, int g) { Compute_ClampPred(lay, m, g, net); });
}

void TDRewPredLayerSpec::Compute_TdPlusPhase_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                                 LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_TdPlusPhase_ugp")) return;
  if (lay->UnitAccess_NUnits(acc_md) < 3) return;
  // Must come before the clamp below, which replaces the settled state: the next trial needs the
  // free prediction V(t+1), not the training target.
  Compute_SavePred(lay, acc_md, gpidx, net);
  LeabraUnit* u0 = LeabraUnit::FromUnit(lay->UnitAccess(acc_md, 0, gpidx));
  LeabraUnit* u1 = LeabraUnit::FromUnit(lay->UnitAccess(acc_md, 1, gpidx));
  if (!u0 || !u1) return;
  // td is read from dav of the second unit, where the TD layer's broadcast left it. With act_m =
  // 1.0 and dav = 0.3 the target is 1.3; with dav = 0 it is V(t) again, so there is nothing new to
  // learn.
  u0->ext = u1->dav + u0->act_m;   // V(t) + td
  ClampValue_ugp(lay, acc_md, gpidx, net, 1.0f);
  // Turns the clamped target into the plus-phase activations, the act_p side of the delta rule in
  // TDRewPredConSpec.
  Compute_ExtToPlus_ugp(lay, acc_md, gpidx, net);
}

void TDRewPredLayerSpec::Compute_TdPlusPhase(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_TdPlusPhase")) return;
  ForGroups(lay, [&](Layer::AccessMode m, int g) { Compute_TdPlusPhase_ugp(lay, m, g, net); });
}

void TDRewPredLayerSpec::Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) {
  if (net->phase_no == 0) {
    lay->SetExtFlag(Unit::EXT);
    // Fills ext from misc_1, so it has to run before HardClampExt applies ext.
    Compute_ClampPrev(lay, net);
    HardClampExt(lay, net);
  } else {
    // Releases the clamp and drops the minus-phase input; otherwise the layer would keep showing
    // V(t) and never settle on V(t+1).
    lay->hard_clamped = false;
    lay->Init_InputData(net);
  }
}

void TDRewPredLayerSpec::PostSettle(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::PostSettle(lay, net);
  // The inherited step goes first, so the target is written after its own bookkeeping. With
  // phase_max = 2 the condition holds in phase 1, with phase_max = 3 only in phase 2.
  if (net->phase_no >= net->phase_max - 1) Compute_TdPlusPhase(lay, net);
}

bool TDRewPredLayerSpec::Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) {
  // Must match the condition in PostSettle: in an earlier plus phase the target V(t) + td has not
  // been written yet, and learning would follow the free-running state instead.
  return net->phase_no >= net->phase_max - 1;
}

bool TDRewPredLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  bool rval = true;
  if (!reward::CheckTdUnitType(lay, quiet, rval)) return false;
  SetUnique("decay", true);
  decay.phase2 = 0.0f;
  if (!reward::CheckTdUnitSpec(lay, quiet, rval)) return false;
  Unit* u = reward::FirstUnit(lay);
  if (!u) return false;
  for (int g = 0; g < u->recv.size; ++g) {
    RecvCons* cg = u->recv.FastEl(g);
    if (!cg->prjn || cg->prjn->from.ptr() == lay) continue;
    ConSpec* cs = cg->GetConSpec();
    // Marker projections and the layer's projections to itself are exempt; the remaining ones must
    // use the trace-based delta rule.
    if (MarkerConSpec::IsMarker(cs)) continue;
    if (taMisc::CheckError(!cs || !cs->InheritsFrom(TDRewPredConSpec::StatTypeDef()), quiet, rval,
                           "requires recv connections to be of type TDRewPredConSpec"))
      return false;
    TDRewPredConSpec* tcs = static_cast<TDRewPredConSpec*>(cs);
    // A repaired spec does not fail the check. The cast above relies on the type test before it,
    // so keep that order.
    if (reward::ReportRepair(tcs->wt_limits.sym, quiet,
                             "requires recv connections to have wt_limits.sym=false, I just set it for you in spec:",
                             tcs)) {
      tcs->SetUnique("wt_limits", true);
      tcs->wt_limits.sym = false;
    }
  }
  return true;
}

void TDRewPredLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "TDRewPredLayerSpec Computation:\n"
      "Computes expected rewards according to the TD algorithm: predicts V(t+1) at time t.\n\n"
      "- Minus phase = previous expected reward V^(t) clamped\n"
      "- Plus phase = free-running expected reward computed (over settling, fm recv wts)\n"
      "- Learning is (act_p - act_m) * p_act_p: delta on recv units times sender activations at (t-1).\n\n"
      "TDRewPredLayerSpec Configuration:\n"
      "- All units I recv from must be LeabraTdUnit/Spec units (to hold t-1 act vals)\n"
      "- Sending connection to a TDRewIntegLayerSpec to integrate predictions with external rewards");
  inherited::HelpConfig();
}

TA_TYPE_REG(TDRewPredLayerSpec, ScalarValLayerSpec,
            "predicts rewards: minus phase = clamped prior expected reward V^(t), plus = settles on expectation of "
            "future reward V^(t+1)",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  // Scripts can run these steps one by one. A script doing so must save the prediction before
  // clamping a target, as Compute_TdPlusPhase_ugp does.
  reg.Method(&TDRewPredLayerSpec::Compute_SavePred, "Compute_SavePred", "CAT_TD",
             "save current prediction to misc_1 for later clamping", {"lay", "acc_md", "gpidx", "net"});
  reg.Method(&TDRewPredLayerSpec::Compute_ClampPred, "Compute_ClampPred", "CAT_TD",
             "clamp misc_1 to ext", {"lay", "acc_md", "gpidx", "net"});
  reg.Method(&TDRewPredLayerSpec::Compute_ClampPrev, "Compute_ClampPrev", "CAT_TD",
             "clamp minus phase to previous act value", {"lay", "net"});
  reg.Method(&TDRewPredLayerSpec::Compute_TdPlusPhase, "Compute_TdPlusPhase", "CAT_TD",
             "compute plus phase activations for learning including the td values", {"lay", "net"});
  reg.Method(&TDRewPredLayerSpec::Compute_TdPlusPhase_ugp, "Compute_TdPlusPhase_ugp", "CAT_TD",
             "compute plus phase activations for learning including the td values, one unit group",
             {"lay", "acc_md", "gpidx", "net"});
}

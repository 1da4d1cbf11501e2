// The learned-value layers, LVe and LVi.

#include <algorithm>

#include "LVeLayerSpec.h"
#include "LViLayerSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "taMisc.h"
#include "RewardLayers.h"

bool LVeLayerSpec::LearnTrial(const LeabraNetwork* net) {
  return LastPhase(net) && (net->ext_rew_avail || net->pv_detected);
}

void LVeLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Compute_CycleStats(lay, net);
  if (LeabraUnit* u = LeabraUnit::FromUnit(lay->units.Leaf(0))) net->pvlv_lve = u->act_eq;
}

// publishes only its own value: pvlv_lve stays the LVe layer's whatever the layer order
void LViLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  PVLVLayerSpec::Compute_CycleStats(lay, net);
  if (LeabraUnit* u = LeabraUnit::FromUnit(lay->units.Leaf(0))) net->pvlv_lvi = u->act_eq;
}

void LVeLayerSpec::Init_Weights(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Init_Weights(lay, net);
  if (!lv.gd_pvlv) return;
  // no valid prior: the first trial gives no LV dopamine
  ForGroups(lay, [&](Layer::AccessMode m, int g) {
    if (LeabraUnit* u0 = Unit0(lay, m, g)) u0->misc_1 = -1.0f;
  });
}

float LVeLayerSpec::Compute_LVDa_ugp(LeabraLayer* lve_lay, LeabraLayer* lvi_lay, Layer::AccessMode lve_acc_md,
                                     int lve_gpidx, Layer::AccessMode lvi_acc_md, int lvi_gpidx, LeabraNetwork* net) {
  LeabraUnit* u = Unit0(lve_lay, lve_acc_md, lve_gpidx);
  if (!u) return 0.0f;
  float dav, rval;
  if (lv.gd_pvlv) {
    const float p = u->misc_1;
    rval = p >= 0.0f ? u->act_eq - p : 0.0f;
    dav = rval;
  } else {
    LeabraUnit* w = lvi_lay ? Unit0(lvi_lay, lvi_acc_md, lvi_gpidx) : nullptr;
    const float lvi = w ? w->act_eq : 0.0f;
    dav = u->act_eq - std::max(lvi, lv.min_lvi);
    rval = dav - u->misc_1;
  }
  const int n = lve_lay->UnitAccess_NUnits(lve_acc_md);
  for (int i = 0; i < n; ++i) {
    LeabraUnit* x = LeabraUnit::FromUnit(lve_lay->UnitAccess(lve_acc_md, i, lve_gpidx));
    if (x && !x->lesioned()) x->dav = dav;
  }
  if (rval < 0.0f && lv.pos_y_dot_only) return 0.0f;
  return rval;
}

float LVeLayerSpec::Compute_LVDa(LeabraLayer* lve, LeabraLayer* lvi, LeabraNetwork* net) {
  // lvi may be null: the goal-driven formulation does not read it
  if (reward::NoLayerOrNet(this, lve, net, "Compute_LVDa")) return 0.0f;
  auto n_gps = [](LeabraLayer* l) { return l && l->unit_groups ? l->gp_geom.n : 0; };
  const int ne = n_gps(lve), ni = n_gps(lvi);
  auto mean = [&](int n, auto one) {
    if (n <= 0) return 0.0f;
    float s = 0.0f;
    for (int g = 0; g < n; ++g) s += one(g);
    return s / (float)n;
  };
  const auto LAY = Layer::ACC_LAY, GP = Layer::ACC_GP;
  float r;
  if (lv.gd_pvlv || !lvi) {
    if (ne < 2) r = Compute_LVDa_ugp(lve, lvi, LAY, 0, LAY, 0, net);
    else r = mean(ne, [&](int g) { return Compute_LVDa_ugp(lve, lvi, GP, g, LAY, 0, net); });
  } else if (lve->unit_groups && ne == ni) {
    r = mean(ne, [&](int g) { return Compute_LVDa_ugp(lve, lvi, GP, g, GP, g, net); });
  } else if (ne < 2 && ni < 2) {
    r = Compute_LVDa_ugp(lve, lvi, LAY, 0, LAY, 0, net);
  } else if (ne < 2) {
    r = mean(ni, [&](int g) { return Compute_LVDa_ugp(lve, lvi, LAY, 0, GP, g, net); });
  } else {
    r = mean(ne, [&](int g) { return Compute_LVDa_ugp(lve, lvi, GP, g, LAY, 0, net); });
  }
  if (r < 0.0f && lv.pos_y_dot_only) return 0.0f;
  return r;
}

void LVeLayerSpec::Update_LVPrior_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, bool er_avail) {
  LeabraUnit* u0 = Unit0(lay, acc_md, gpidx);
  if (!u0) return;
  if (er_avail && lv.er_reset_prior) u0->misc_1 = lv.gd_pvlv ? -1.0f : 0.0f;
  else u0->misc_1 = lv.prior_gain * (lv.gd_pvlv ? u0->act_eq : u0->dav);
}

void LVeLayerSpec::Update_LVPrior(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Update_LVPrior")) return;
  const bool er = net->ext_rew_avail || net->pv_detected;
  ForGroups(lay, [&](Layer::AccessMode m, int g) { Update_LVPrior_ugp(lay, m, g, er); });
}

void LVeLayerSpec::PostSettle(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::PostSettle(lay, net);
  if (LastPhase(net)) Update_LVPrior(lay, net);
}

void LVeLayerSpec::Compute_LVPlusPhaseDwt(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_LVPlusPhaseDwt")) return;
  if (!net->ext_rew_avail && !net->pv_detected) return;
  // expected but not delivered: trained toward the no-reward value
  const float val = PVeValue(net);
  ForGroups(lay, [&](Layer::AccessMode m, int g) {
    LeabraUnit* u0 = Unit0(lay, m, g);
    if (!u0) return;
    u0->ext = val;
    if (lv.gd_pvlv) u0->dav = net->pvlv_dav;
    ClampValue_ugp(lay, m, g, net, 1.0f);
    Compute_ExtToPlus_ugp(lay, m, g, net);
  });
}

void LVeLayerSpec::Compute_dWt_Layer_pre(LeabraLayer* lay, LeabraNetwork* net) {
  if (LastPhase(net)) Compute_LVPlusPhaseDwt(lay, net);
}

bool LVeLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  ZeroPhaseDecay(false);
  CheckValueUnitSpec(lay, quiet, false);
  bool rval = true;
  taMisc::CheckError(lay->units.leaves == 0, quiet, rval, "requires at least one unit in the layer");
  return rval;
}

void LVeLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "LVeLayerSpec / LViLayerSpec (LV) Computation:\n"
      "The LV layers learn values according to the PVLV algorithm, from how much the current network state "
      "resembles states that went with primary value in the past. Their activation is always the learned value. "
      "The training value is clamped onto act_p at the very end of the trial, and training occurs only when a "
      "primary reward is present or detected by PVr as expected.\n"
      "Learning is (ru->act_p - ru->act_m) * su->act_p: delta on recv units times sender activations.\n\n"
      "LVeLayerSpec Configuration:\n"
      "Use the Wizard PVLV button to automatically configure the layers.\n"
      "Receives projections from the relevant network state layers with PVConSpec connections; may also receive "
      "a projection with a MarkerConSpec from the PVi layer, for display only.\n"
      "Sends projections to the dopamine layers.");
  inherited::HelpConfig();
}

TA_TYPE_REG(LVMiscSpec, SpecMemberBase, "specs for LV layer spec", "INLINE CAT_Leabra") {
  reg.Member(&LVMiscSpec::gd_pvlv, "gd_pvlv", "DEF_true",
             "use the goal-driven PVLV formulation: ignores LVi, always computes the temporal derivative directly "
             "on LVe values, and gives 0 dopamine for the trial after an external reward");
  reg.Member(&LVMiscSpec::min_lvi, "min_lvi", "CONDSHOW_OFF_gd_pvlv DEF_0.1;0.4",
             "minimum LVi value, so that the LV delta lvd = LVe - max(LVi, min_lvi) is not driven by an unlearned "
             "LVi");
  reg.Member(&LVMiscSpec::prior_gain, "prior_gain", "DEF_1 MIN_0 MAX_1 EXPERT AKA_prior_discount",
             "how much of the prior LV delta value (lvd = LVe - LVi) to subtract away in computing the net LV "
             "dopamine signal (LV DA = lvd_t - prior_gain * lvd_t-1)");
  reg.Member(&LVMiscSpec::er_reset_prior, "er_reset_prior", "EXPERT DEF_true",
             "reset prior delta value (lvd_t-1) when external rewards are received (akin to absorbing rewards in "
             "TD)");
  reg.Member(&LVMiscSpec::pos_y_dot_only, "pos_y_dot_only", "DEF_false",
             "only compute positive y-dot (temporal derivative) values -- i.e., only positive deltas matter");
}

namespace {
const char* kOpts = "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
                    "UAE_IN_PROGRAM EXPAND CAT_Leabra";
}

TA_TYPE_REG(LVeLayerSpec, PVLVLayerSpec,
            "learns value based on inputs that are associated with rewards, only learns at time of primary rewards "
            "(filtered by PV system). This is excitatory version LVe. LV contribution to dopamine is based on LV "
            "delta lvd = LVe - LVi; LV DA = lvd_t - lvd_t-1",
            kOpts) {
  reg.Member(&LVeLayerSpec::lv, "lv", "",
             "misc parameters controlling the LV computation (note: only the LVe instance of these parameters are "
             "used)");
  reg.Method(&LVeLayerSpec::Compute_LVPlusPhaseDwt, "Compute_LVPlusPhaseDwt", "CAT_Learning",
             "clamp the training value when a primary value is present or expected", {"lay", "net"});
  reg.Method(&LVeLayerSpec::Compute_LVDa, "Compute_LVDa", "CAT_Activation", "compute the LV dopamine",
             {"lve_lay", "lvi_lay", "net"});
  reg.Method(&LVeLayerSpec::Update_LVPrior, "Update_LVPrior", "CAT_Activation",
             "store the prior LV value or delta at the end of the trial", {"lay", "net"});
}

TA_TYPE_REG(LViLayerSpec, LVeLayerSpec,
            "inhibitory (slow) version of LV layer spec: (just a marker for layer; same functionality as LVeLayerSpec)",
            kOpts) {}

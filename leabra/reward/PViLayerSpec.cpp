/*
 * Turns the difference between the primary value received and the one expected into the PV part of
 * dopamine, and trains the expectation. While the network settles, the dopamine layer calls
 * Compute_PVDa, which leaves each group's raw delta in the units' dav. When the last phase has
 * settled, PostSettle turns that dav into the prior delta in unit 0's misc_1. The weight-change
 * step then clamps the received value as the training target.
 */
#include "PViLayerSpec.h"

#include <algorithm>

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "taMisc.h"
#include "RewardLayers.h"

void PViLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Compute_CycleStats(lay, net);
  // Unit 0 holds the decoded value, so its act_eq is published as the layer's PVi; with several
  // unit groups this is the first group's value. An empty layer leaves pvlv_pvi unchanged.
  if (LeabraUnit* u = LeabraUnit::FromUnit(lay->units.Leaf(0))) net->pvlv_pvi = u->act_eq;
}

// With pve_val 1, act_m 0.3 and min_pvi 0.4 the floor applies and pvd is 1 - 0.4 = 0.6. That is
// the result when gd_pvlv is on; when it is off and misc_1 is 0.2, the result is 0.4.
float PViLayerSpec::Compute_PVDa_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, float pve_val,
                                     LeabraNetwork* net) {
  LeabraUnit* u0 = Unit0(lay, acc_md, gpidx);
  if (!u0) return 0.0f;
  float pvd = 0.0f, rval = 0.0f;
  // The expectation is read from act_m, the minus-phase activation, which is not settled until
  // phase 0 has ended. Until then the result is 0, and the units' dav is zeroed too.
  if (net->phase_no > 0) {
    pvd = pve_val - std::max(u0->act_m, pv.min_pvi);
    rval = pv.gd_pvlv ? pvd : pvd - u0->misc_1;
  }
  const int n = lay->UnitAccess_NUnits(acc_md);
  for (int i = 0; i < n; ++i) {
    LeabraUnit* u = LeabraUnit::FromUnit(lay->UnitAccess(acc_md, i, gpidx));
    // The units store pvd, not the returned value, so the prior saved later is a plain delta from
    // which no older prior has been subtracted.
    if (u && !u->lesioned()) u->dav = pvd;
  }
  return rval;
}

float PViLayerSpec::Compute_PVDa(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_PVDa")) return 0.0f;
  const float pve = PVeValue(net);
  // Without unit groups the layer is one value. With groups the deltas are averaged, not summed,
  // so dopamine does not grow with their number: 0.6 and 0.2 give 0.4.
  if (!lay->unit_groups) return Compute_PVDa_ugp(lay, Layer::ACC_LAY, 0, pve, net);
  const int ng = lay->gp_geom.n;
  if (ng <= 0) return 0.0f;
  float sum = 0.0f;
  for (int g = 0; g < ng; ++g) sum += Compute_PVDa_ugp(lay, Layer::ACC_GP, g, pve, net);
  return sum / (float)ng;
}

void PViLayerSpec::Update_PVPrior_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, bool er_avail) {
  LeabraUnit* u0 = Unit0(lay, acc_md, gpidx);
  if (!u0) return;
  // Reads the dav left by the last Compute_PVDa_ugp call. With prior_gain 0.5 and a dav of 0.6 the
  // next trial subtracts 0.3; after a reward, with er_reset_prior on, it subtracts nothing. The
  // value is kept up to date even while gd_pvlv ignores it.
  u0->misc_1 = er_avail && pv.er_reset_prior ? 0.0f : pv.prior_gain * u0->dav;
}

void PViLayerSpec::Update_PVPrior(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Update_PVPrior")) return;
  // The same condition by which the dopamine layer chooses PV, so an expected reward that was not
  // delivered also resets the prior.
  const bool er = net->ext_rew_avail || net->pv_detected;
  ForGroups(lay, [&](Layer::AccessMode m, int g) { Update_PVPrior_ugp(lay, m, g, er); });
}

void PViLayerSpec::PostSettle(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::PostSettle(lay, net);
  // Earlier phases must not store a prior, since it would then be subtracted within the same
  // trial.
  if (LastPhase(net)) Update_PVPrior(lay, net);
}

void PViLayerSpec::Compute_PVPlusPhaseDwt(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_PVPlusPhaseDwt")) return;
  ClampPlusValue(lay, net, PVeValue(net));
}

// Runs before the weight changes are computed, so that act_p already holds the target when the
// delta rule compares it with act_m.
void PViLayerSpec::Compute_dWt_Layer_pre(LeabraLayer* lay, LeabraNetwork* net) {
  if (LastPhase(net)) Compute_PVPlusPhaseDwt(lay, net);
}

bool PViLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  LeabraLayer* lay = static_cast<LeabraLayer*>(ly);
  // With phase decay off, activations carry over from one phase to the next instead of being
  // partly reset.
  ZeroPhaseDecay(true);
  CheckValueUnitSpec(lay, quiet, true);
  bool rval = true;
  // An empty layer is reported and fails the check, though the specs have been repaired by then.
  taMisc::CheckError(lay->units.leaves == 0, quiet, rval, "requires at least one unit in the layer");
  return rval;
}

void PViLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "PViLayerSpec (PVi) Computation:\n"
      "Continuously learns about primary rewards, and cancels (inhibits) them in the dopamine computation: the "
      "PV delta is pvd = PVe - PVi. The layer is trained on the current primary reward value (the external reward, "
      "or the no-reward value) at the very end of the trial, by clamping it onto act_p.\n"
      "Learning is (ru->act_p - ru->act_m) * su->act_p: delta on recv units times sender activations.\n\n"
      "PViLayerSpec Configuration:\n"
      "Use the Wizard PVLV button to automatically configure the layers.\n"
      "Receives projections from the relevant network state layers with PVConSpec connections; may also receive "
      "a projection with a MarkerConSpec from the external reward layer, for display only.\n"
      "Sends projections to the dopamine layers.");
  inherited::HelpConfig();
}

TA_TYPE_REG(PVMiscSpec, SpecMemberBase, "specs for PV layer spec", "INLINE CAT_Leabra") {
  reg.Member(&PVMiscSpec::gd_pvlv, "gd_pvlv", "DEF_true",
             "use the goal-driven PVLV formulation: no temporal derivative (y-dot) for PV dopamine, only for LV "
             "dopamine");
  reg.Member(&PVMiscSpec::min_pvi, "min_pvi", "DEF_0.4",
             "minimum PVi value, so that the PV delta pvd = PVe - max(PVi, min_pvi) is not driven by an "
             "unlearned PVi");
  reg.Member(&PVMiscSpec::prior_gain, "prior_gain", "DEF_1 MIN_0 MAX_1 EXPERT AKA_prior_discount",
             "how much of the prior PV delta value (pvd = PVe - PVi) to subtract away in computing the net PV "
             "dopamine signal (PV DA = pvd_t - prior_gain * pvd_t-1)");
  reg.Member(&PVMiscSpec::er_reset_prior, "er_reset_prior", "EXPERT DEF_true",
             "reset prior delta value (pvd_t-1) when external rewards are received (akin to absorbing rewards in "
             "TD)");
}

TA_TYPE_REG(PViLayerSpec, PVLVLayerSpec,
            "primary value inhibitory (PVi) layer: continously learns to expect primary reward values, contribute to "
            "overall dopamine with PV delta pvd = PVe - PVi; PV DA = pvd_t - pvd_t-1",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Member(&PViLayerSpec::pv, "pv", "", "misc parameters for the PV computation");
  reg.Method(&PViLayerSpec::Compute_PVPlusPhaseDwt, "Compute_PVPlusPhaseDwt", "CAT_Learning",
             "clamp the training value (the primary value of the trial) as plus-phase activations", {"lay", "net"});
  reg.Method(&PViLayerSpec::Compute_PVDa, "Compute_PVDa", "CAT_Activation",
             "compute the PV dopamine contribution", {"lay", "net"});
  reg.Method(&PViLayerSpec::Update_PVPrior, "Update_PVPrior", "CAT_Activation",
             "store the prior PV delta at the end of the trial", {"lay", "net"});
}

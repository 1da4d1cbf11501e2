/*
 * Turns a layer's minus-phase value into a novelty signal and trains that value towards 0. During
 * cycles, the first unit's act_m above a threshold is written into the dav of every unit, and its
 * difference from the prior held in the first unit's misc_1 goes to net->pvlv_nv. When the last
 * phase has settled, that dav becomes the prior for the next trial. In the last phase the target 0
 * is also clamped as the plus-phase value, which gives the delta-rule connections their error.
 */
#include "NVLayerSpec.h"

#include <algorithm>

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "taMisc.h"
#include "RewardLayers.h"

void NVLayerSpec::Initialize() {
  bias_val.un = ScalarValBias::GC;
  bias_val.val = 1.0f;
  decay.phase = 0.0f;
  decay.phase2 = 0.0f;
  ct_inhib_mod.use_sin = true;
  ct_inhib_mod.burst_i = 0.0f;
  ct_inhib_mod.trough_i = 0.0f;
}

// The parameters in nv are a member object with an update of their own, so the call is passed on
// by hand.
void NVLayerSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  nv.UpdateAfterEdit();
}

// With act_m 0.6, val_thr 0.1 and a prior of 0.3, nvd is 0.5 and the result 0.2. With act_m 0.05,
// nvd is cut to 0 and the result is -0.3, so the signal can be negative although nvd cannot. A
// layer without units gives 0.
float NVLayerSpec::Compute_NVDa_raw(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_NVDa_raw")) return 0.0f;
  LeabraUnit* u = LeabraUnit::FromUnit(lay->units.Leaf(0));
  if (!u) return 0.0f;
  const float nvd = std::max(0.0f, u->act_m - nv.val_thr);
  // What goes into dav is nvd before the prior is subtracted, because Update_NVPrior later builds
  // the next prior from it.
  FOREACH_LEAF(Unit, un, lay->units) static_cast<LeabraUnit*>(un)->dav = nvd;
  return nvd - u->misc_1;
}

// With the default da_gain of 0 the result is 0, yet the raw call still rewrites dav in the whole
// layer.
float NVLayerSpec::Compute_NVDa(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_NVDa")) return 0.0f;
  return Compute_NVDa_raw(lay, net) * nv.da_gain;
}

void NVLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Compute_CycleStats(lay, net);
  // The network receives the value without da_gain, so a reader that wants the gained signal has
  // to apply the gain itself.
  net->pvlv_nv = Compute_NVDa_raw(lay, net);
}

// Needs the dav left by Compute_NVDa_raw. With dav 0.5 and prior_gain 1 the prior becomes 0.5, so
// the same act_m on the next trial yields 0. After a reward with er_reset_prior on, the prior is 0
// and the next nvd counts in full.
void NVLayerSpec::Update_NVPrior(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Update_NVPrior")) return;
  LeabraUnit* u = LeabraUnit::FromUnit(lay->units.Leaf(0));
  if (!u) return;
  const bool er = net->ext_rew_avail || net->pv_detected;
  u->misc_1 = er && nv.er_reset_prior ? 0.0f : nv.prior_gain * u->dav;
}

void NVLayerSpec::PostSettle(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::PostSettle(lay, net);
  // Storing the prior in an earlier phase would make the remaining cycles of the trial subtract
  // the trial's own value.
  if (LastPhase(net)) Update_NVPrior(lay, net);
}

// With act_p at 0 the delta act_p - act_m becomes -act_m, so weights from active senders are
// pushed down for as long as the layer still responds.
void NVLayerSpec::Compute_NVPlusPhaseDwt(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_NVPlusPhaseDwt")) return;
  ClampPlusValue(lay, net, 0.0f);
}

// This is the same LastPhase condition that the class's two dWt tests return, so the target is
// clamped in the phase in which those tests allow learning.
void NVLayerSpec::Compute_dWt_Layer_pre(LeabraLayer* lay, LeabraNetwork* net) {
  if (LastPhase(net)) Compute_NVPlusPhaseDwt(lay, net);
}

bool NVLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  if (!inherited::CheckConfig_Layer(ly, quiet)) return false;
  // Reached only when the inherited check has passed, so a layer that fails it leaves this setting
  // untouched.
  ZeroPhaseDecay(true);
  CheckValueUnitSpec(static_cast<LeabraLayer*>(ly), quiet, true);
  return true;
}

void NVLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "NVLayerSpec (NV) Computation:\n"
      "Continuously learns to de-activate value representation: the value signals how novel the current input is. "
      "The training value (0) is clamped onto act_p at the very end of the trial.\n"
      "Learning is (ru->act_p - ru->act_m) * su->act_p: delta on recv units times sender activations.\n\n"
      "NVLayerSpec Configuration:\n"
      "Use the Wizard PVLV button to automatically configure the layers.\n"
      "Receives projections from the relevant network state layers with PVConSpec connections, and a projection "
      "with a MarkerConSpec from the external reward layer.\n"
      "Sends projections to the dopamine layers.");
  inherited::HelpConfig();
}

TA_TYPE_REG(NVSpec, SpecMemberBase, "specs for novelty value learning", "INLINE CAT_Leabra") {
  reg.Member(&NVSpec::da_gain, "da_gain", "DEF_0:1 MIN_0", "gain for novelty value dopamine signal");
  reg.Member(&NVSpec::val_thr, "val_thr", "DEF_0.1 MIN_0",
             "threshold for value (training value is 0) -- value is zero below this threshold");
  reg.Member(&NVSpec::prior_gain, "prior_gain", "DEF_1 MIN_0 MAX_1 EXPERT AKA_prior_discount",
             "how much of the prior NV delta value (nvd = NV - val_thr) to subtract away in computing the net NV "
             "dopamine signal (NV DA = nvd_t - prior_gain * nvd_t-1)");
  reg.Member(&NVSpec::er_reset_prior, "er_reset_prior", "EXPERT DEF_true",
             "reset prior delta value (nvd_t-1) when external rewards are received (akin to absorbing rewards in "
             "TD)");
}

TA_TYPE_REG(NVLayerSpec, PVLVLayerSpec,
            "novelty value (NV) layer: starts with a bias of 1.0, and learns to activate 0.0 value -- value signal is "
            "how novel the stimulus is: NV delta nvd = NV - val_thr; NV DA = nvd_t - nvd_t-1",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Member(&NVLayerSpec::nv, "nv", "", "novelty value specs");
  reg.Method(&NVLayerSpec::Compute_NVDa_raw, "Compute_NVDa_raw", "CAT_Activation",
             "compute the novelty dopamine without its gain", {"lay", "net"});
  reg.Method(&NVLayerSpec::Compute_NVDa, "Compute_NVDa", "CAT_Activation", "compute the novelty dopamine",
             {"lay", "net"});
  reg.Method(&NVLayerSpec::Compute_NVPlusPhaseDwt, "Compute_NVPlusPhaseDwt", "CAT_Learning",
             "clamp the training value 0 as plus-phase activations", {"lay", "net"});
  reg.Method(&NVLayerSpec::Update_NVPrior, "Update_NVPrior", "CAT_Activation",
             "store the prior NV delta at the end of the trial", {"lay", "net"});
}

/*
 * Turns the average activations of the projecting layers into one slowly moving serotonin level
 * per layer and hands it on. On each cycle Compute_CycleStats has Compute_Se integrate the level
 * in lay->sev, copy it to the network and write it into the units, after which Send_Se reads the
 * units' act and passes it on scaled. The level carries over from cycle to cycle and is set back
 * to the baseline only by Init_Weights.
 */
#include "DRNLayerSpec.h"

#include <algorithm>

#include "DaLayerSetup.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "Projection.h"
#include "RecvBroadcast.h"
#include "RecvCons.h"
#include "taMisc.h"
#include "RewardLayers.h"

void DRNLayerSpec::Initialize() { DaLayerSetup::Init(this); }

// The shared setup is applied again after the inherited defaults, which could otherwise leave
// general layer values in the kwta and inhibition members it sets.
void DRNLayerSpec::Defaults_impl() {
  inherited::Defaults_impl();
  DaLayerSetup::Init(this);
}

void DRNLayerSpec::Init_Weights(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Init_Weights(lay, net);
  // Compute_Se only moves the level by small steps, so without this start value the integration
  // would go on from whatever level was there before.
  lay->sev = se.se_base;
}

void DRNLayerSpec::Compute_Se(LeabraLayer* lay, LeabraNetwork* net) {
  if (reward::NoLayerOrNet(this, lay, net, "Compute_Se")) return;
  // Only the first unit's projections are read, so an input layer that does not project to it has
  // no effect on the level.
  Unit* u0 = lay->units.Leaf(0);
  if (!u0) return;
  enum { POS_PV, POS_STATE, NEG_PV, NEG_STATE, N_CLASSES };
  float sum[N_CLASSES] = {};
  int n[N_CLASSES] = {};
  for (int g = 0; g < u0->recv.size; ++g) {
    const RecvCons* rg = u0->recv.FastEl(g);
    Layer* from = rg->prjn ? rg->prjn->from.ptr() : nullptr;
    if (!from || !from->InheritsFrom(LeabraLayer::StatTypeDef())) continue;
    const bool pos = from->name.contains("Pos"), state = from->name.contains("State");
    // The class comes from the sender's name alone: a name with neither Pos nor State counts as
    // NEG_PV, and one with both as POS_STATE.
    const int c = pos ? (state ? POS_STATE : POS_PV) : (state ? NEG_STATE : NEG_PV);
    sum[c] += static_cast<LeabraLayer*>(from)->acts.avg;
    ++n[c];
  }
  float mean[N_CLASSES];
  // Layers of one class are averaged, so adding a second PV layer does not double the drive; a
  // class with no layer counts as 0.
  for (int c = 0; c < N_CLASSES; ++c) mean[c] = n[c] > 0 ? sum[c] / (float)n[c] : 0.0f;
  // Only the negative classes enter the integration below, so without sub_pos the positive means
  // are dropped. With it, a NEG_PV mean of 0.6 and a POS_PV mean of 0.4 leave 0.2; the difference
  // may go below 0.
  if (se.sub_pos) {
    mean[NEG_PV] -= mean[POS_PV];
    mean[NEG_STATE] -= mean[POS_STATE];
  }
  const float s = lay->sev;
  // Both terms start from the same old level s. With s 0.1, a NEG_PV mean of 0.5, a NEG_STATE mean
  // of 0 and rates 0.05 and 0.005, the result is 0.1 + 0.02 - 0.0005 = 0.1195. A class without
  // input pulls the level towards 0, and se_base stops the fall.
  const float s_new = s + se.se_pv_dt * (mean[NEG_PV] - s) + se.se_state_dt * (mean[NEG_STATE] - s);
  lay->sev = std::max(se.se_base, s_new);
  net->pvlv_sev = lay->sev;
  FOREACH_LEAF(Unit, un, lay->units) {
    // Lesioned units are passed over and keep the values they had.
    if (un->lesioned()) continue;
    LeabraUnit* u = static_cast<LeabraUnit*>(un);
    u->sev = u->ext = u->net = u->act = u->act_nd = u->act_eq = u->act_lrn = lay->sev;
    u->da = 0.0f;
  }
}

// the gain applies as the value leaves the layer: the layer's own level and pvlv_sev stay the
// integrated serotonin, the receivers get it scaled
void DRNLayerSpec::Send_Se(LeabraLayer* lay, LeabraNetwork* net) {
  // With a level of 0.1195 and a gain of 2, the receivers get 0.239 while pvlv_sev stays at
  // 0.1195.
  const float gain = se.se_gain;
  RecvBroadcast::Send(
      lay, net, [gain](const LeabraUnit& su) { return gain * su.act; }, [](LeabraUnit& ru, float v) { ru.sev = v; });
}

// Send_Se reads act, so Compute_Se has to run before it or the receivers would lag one cycle
// behind; the inherited statistics come last and see the new activations.
void DRNLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  Compute_Se(lay, net);
  Send_Se(lay, net);
  inherited::Compute_CycleStats(lay, net);
}

bool DRNLayerSpec::CheckConfig_Layer(Layer* lay, bool quiet) {
  if (!inherited::CheckConfig_Layer(lay, quiet)) return false;
  // maxda is set without a report, and only if the inherited check passed.
  if (LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(lay->GetUnitSpec())) {
    us->SetUnique("maxda", true);
    us->maxda.val = MaxDaSpec::NO_MAX_DA;
  }
  return true;
}

void DRNLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "DRNLayerSpec Computation:\n"
      "Computes serotonin (5HT) as a slowly integrated level of the bad primary value outcomes (layers without Pos "
      "in their name) and bodily state variables (State in the name), optionally less the good ones (sub_pos), "
      "never below se_base. The level is shown in the units, published as the network's pvlv_sev and sent, times "
      "se_gain, into the sev of the units this layer projects to. The layer does not learn.\n\n"
      "DRNLayerSpec Configuration:\n"
      "Receives projections with a MarkerConSpec from the PV and bodily state layers; the class of each input is "
      "given by its sending layer's name (Pos, State).");
}

TA_TYPE_REG(DRN5htSpec, SpecMemberBase, "parameters for computing serotonin values", "INLINE CAT_Leabra") {
  reg.Member(&DRN5htSpec::se_base, "se_base", "", "baseline initial serotonin level, also its floor");
  reg.Member(&DRN5htSpec::se_gain, "se_gain", "DEF_0:2 MIN_0",
             "multiplier for serotonin values as they are sent to other layers (the layer's own level and "
             "pvlv_sev are not scaled)");
  reg.Member(&DRN5htSpec::se_pv_dt, "se_pv_dt", "MIN_0 MAX_1",
             "time constant for integrating PV outcome values over time");
  reg.Member(&DRN5htSpec::se_state_dt, "se_state_dt", "MIN_0 MAX_1",
             "time constant for integrating bodily state values over time -- typically much slower");
  reg.Member(&DRN5htSpec::sub_pos, "sub_pos", "",
             "subtract positive values -- otherwise just uses negative values");
}

TA_TYPE_REG(DRNLayerSpec, LeabraLayerSpec,
            " Models the Dorsal Raphe Nucleus which drives serotonin (se, 5HT) as a long-term running average of bad "
            "primary value outcomes and bodily state variables (optionally as a the balance between good and bad)",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Member(&DRNLayerSpec::se, "se", "", "parameters for computing serotonin values");
  reg.Method(&DRNLayerSpec::Send_Se, "Send_Se", "CAT_Activation NULL_OK",
             "send the se value to sending projections: every cycle", {"lay", "net"});
  reg.Method(&DRNLayerSpec::HelpConfig, "HelpConfig", "BUTTON CAT_Structure", "get help message for configuring this spec");
  reg.Method(&DRNLayerSpec::Compute_Se, "Compute_Se", "CAT_Activation",
             "compute the se value based on recv projections from PV and bodily state layers", {"lay", "net"});
}

/*
 * Sets unit activations by multiplicative gating, with the layer's own inhibition step left empty.
 * Compute_CycleStats is the hook that drives it: the gated values are written first, so the
 * inherited statistics are taken over them. CheckConfig_Layer tests the wiring on one unit, while
 * Compute_MultCopyAct checks each unit again and skips those that do not fit.
 */
#include "LeabraMultCopyLayerSpec.h"

#include <algorithm>

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "RecvCons.h"
#include "float_CircBuffer.h"

// Only the first unit is examined, on behalf of the whole layer. Each failed check returns at
// once, because the following ones index into what it was meant to establish.
bool LeabraMultCopyLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  bool rval = inherited::CheckConfig_Layer(ly, quiet);
  if (taMisc::CheckError(ly->units.leaves < 1, quiet, rval, "leabra mult copy layer doesn't have any units:", ly->name))
    return false;
  Unit* u = ly->units.Leaf(0);
  if (taMisc::CheckError(u->recv.size != 2, quiet, rval,
                         "leabra mult copy layer must have exactly 2 recv prjns, first = act to copy, second = act to multiply:",
                         ly->name))
    return false;
  if (taMisc::CheckError(u->recv.FastEl(0)->size != 1, quiet, rval,
                         "leabra mult copy layer first prjn (copy act source) must have exactly 1 connection to copy from:",
                         ly->name))
    return false;
  if (taMisc::CheckError(u->recv.FastEl(1)->size != 1, quiet, rval,
                         "leabra mult copy layer second prjn (mult act source) must have exactly 1 connection to get mult act from:",
                         ly->name))
    return false;
  return rval;
}

void LeabraMultCopyLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  Compute_MultCopyAct(lay, net);
  inherited::Compute_CycleStats(lay, net);
}

void LeabraMultCopyLayerSpec::Compute_MultCopyAct(LeabraLayer* lay, LeabraNetwork* net) {
  FOREACH_LEAF(Unit, un, lay->units) {
    // Both projections are indexed just below, so a unit with fewer than two is passed over and
    // keeps its activation.
    if (un->lesioned() || un->recv.size < 2) continue;
    RecvCons* copy = un->recv.FastEl(0);
    RecvCons* mult = un->recv.FastEl(1);
    if (copy->size != 1 || mult->size != 1) continue;
    LeabraUnit* u = LeabraUnit::FromUnit(un);
    const LeabraUnit* cs = LeabraUnit::FromUnit(copy->Un(0, net));
    const LeabraUnit* ms = LeabraUnit::FromUnit(mult->Un(0, net));
    if (!u || !cs || !ms) continue;
    // With a gain of 2, a multiplier at 0.3 gives 0.6, and one at 0.8 is held at 1 instead of 1.6.
    // The cap also keeps the one_minus form from going below zero.
    float g = std::min(1.0f, mult_gain * ms->act_eq);
    if (one_minus) g = 1.0f - g;
    // For a copy source at 0.5, a factor of 0.6 gives 0.3, or 0.2 with one_minus. The activation
    // variants are set together so that readers of any of these four see the same value.
    u->act = u->act_eq = u->act_nd = u->act_lrn = g * cs->act_eq;
    u->da = 0.0f;
    LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(u->GetUnitSpec());
    if (us && us->syn_delay.on) {
      // The delay buffer is made on first use, and the value is added after act is written so that
      // delayed readers get the gated activation.
      if (!u->act_buf) us->Init_ActBuff(u);
      u->act_buf->CircAddLimit(u->act, us->syn_delay.delay);
    }
  }
}

TA_TYPE_REG(LeabraMultCopyLayerSpec, LeabraLayerSpec,
            "layer that copies activations from one layer and multiplies them by values from another -- i.e., "
            "multiplicative gating -- must recv from 2 prjns (any more ignored) -- first is copy activation, second is "
            "multiplication activation",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Member(&LeabraMultCopyLayerSpec::one_minus, "one_minus", "",
             "if true, use 1-mult activation as the multiplier -- this is useful with mutually exclusive options in the "
             "multipliers, where you hook each up to the *other* alternative, such that this other alternative inhibits "
             "this option");
  reg.Member(&LeabraMultCopyLayerSpec::mult_gain, "mult_gain", "",
             "multiplier gain -- multiply the mult act value by this gain, with a max overall resulting net mult value of 1");
  reg.Method(&LeabraMultCopyLayerSpec::Compute_MultCopyAct, "Compute_MultCopyAct", "CAT_Activation",
             "compute the multiplicative copy activations of the layer", {"lay", "net"});
}

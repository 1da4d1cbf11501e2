/*
 * Carries a dopamine signal from clamped units to the units they project to. Each override is one
 * possible sending point, and send_da selects which of them calls Send_Da, so in one run of the
 * layer only the chosen point sends.
 */
#include "ClampDaLayerSpec.h"

#include "LeabraNetwork.h"
#include "RecvBroadcast.h"

void ClampDaLayerSpec::Send_Da(LeabraLayer* lay, LeabraNetwork* net) { RecvBroadcast::SendActToDav(lay, net); }

// The inherited clamp runs first, so PLUS_START sends the activations as they stand after
// clamping.
void ClampDaLayerSpec::Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Compute_HardClamp(lay, net);
  if (send_da == PLUS_START && net->phase == LeabraNetwork::PLUS_PHASE) Send_Da(lay, net);
}

void ClampDaLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  // In CYCLE mode the values go out before the inherited cycle statistics, in both phases.
  if (send_da == CYCLE) Send_Da(lay, net);
  inherited::Compute_CycleStats(lay, net);
}

void ClampDaLayerSpec::PostSettle(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::PostSettle(lay, net);
  if (send_da == PLUS_END && net->phase == LeabraNetwork::PLUS_PHASE) Send_Da(lay, net);
}

TA_TYPE_REG(ClampDaLayerSpec, LeabraLayerSpec,
            "a dopamine layer that is clamped to given values and sends each unit's activation into the dopamine "
            "value (dav) of the units it projects to",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  // These numbers repeat the values of SendDaMode in the header, so the two lists must change
  // together.
  reg.Enum<ClampDaLayerSpec::SendDaMode>(
      "SendDaMode", {{"CYCLE", 0, "send da every cycle"},
                     {"PLUS_START", 1, "send da at start of plus phase"},
                     {"PLUS_END", 2, "send da at end of plus phase"}});
  reg.Member(&ClampDaLayerSpec::send_da, "send_da", "", "when to send da values");
  reg.Method(&ClampDaLayerSpec::Send_Da, "Send_Da", "CAT_Activation NULL_OK",
             "send the da value to sending projections: every cycle", {"lay", "net"});
}

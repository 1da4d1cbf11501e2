// The two layer specs that steer other layers through per-unit values: thalamic activation
// and learn flags.

#include "LearnDriverLayerSpec.h"
#include "RecvBroadcast.h"
#include "ThalLayerSpec.h"

// The setter assigns thal rather than adding to it, so a second value delivered to the same
// receiver replaces the first instead of summing with it.
void ThalLayerSpec::Send_Thal(LeabraLayer* lay, LeabraNetwork* net) {
  RecvBroadcast::Send(lay, net, [](const LeabraUnit& su) { return su.act; },
                      [](LeabraUnit& ru, float v) { ru.thal = v; });
}

// The send comes before the inherited statistics, so receivers get act as it stands when this
// method is entered.
void ThalLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  Send_Thal(lay, net);
  inherited::Compute_CycleStats(lay, net);
}

// The comparison is strict: with learn_thr at 0.1, an act_eq of 0.1 clears the receiver's flag and
// 0.3 sets it.
void LearnDriverLayerSpec::Send_LearnFlags(LeabraLayer* lay, LeabraNetwork* net) {
  // A local copy lets the lambda capture a plain float by value instead of the spec itself.
  const float thr = learn_thr;
  RecvBroadcast::Send(lay, net, [thr](const LeabraUnit& su) { return su.act_eq > thr; },
                      [](LeabraUnit& ru, bool learn) {
                        // Both outcomes write the flag. Without the clearing branch, a flag set in
                        // an earlier phase would still let its unit learn after the sender had
                        // gone quiet.
                        if (learn) ru.SetLearnFlag();
                        else ru.ClearLearnFlag();
                      });
}

// The inherited step runs first, so the flags are taken from act_eq as that step leaves it. The
// learn-flag connection specs then find the flags of the phase settled last.
void LearnDriverLayerSpec::PostSettle(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::PostSettle(lay, net);
  Send_LearnFlags(lay, net);
}

namespace {
const char* kSpecOpts =
    "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
    "EXPAND CAT_Leabra";
}

TA_TYPE_REG(ThalLayerSpec, LeabraLayerSpec,
            "Models the dorsal and ventral (reticular) thalamus as it interacts with cortex (mainly secondary "
            "cortical areas, not primary sensory areas) -- sends its activation into the thal value of the units it "
            "projects to, every cycle",
            kSpecOpts) {
  reg.Method(&ThalLayerSpec::Send_Thal, "Send_Thal", "CAT_Activation NULL_OK",
             "send the act value as thal to sending projections: every cycle", {"lay", "net"});
}

TA_TYPE_REG(LearnDriverLayerSpec, LeabraLayerSpec,
            "sets the LEARN flag of the units it projects to from its own activation at the end of every phase -- "
            "used for primary value layers in the gdPVLV architecture, to drive learning at the time of primary "
            "value in other layers",
            kSpecOpts) {
  // The default named here repeats the value set in Initialize(), so change the two together.
  reg.Member(&LearnDriverLayerSpec::learn_thr, "learn_thr", "DEF_0.1",
             "threshold on activation (act_eq) for setting the learn flag on the units this layer projects to");
  reg.Method(&LearnDriverLayerSpec::Send_LearnFlags, "Send_LearnFlags", "CAT_Learning NULL_OK",
             "send the learn flags to the units this layer projects to: at the end of every phase", {"lay", "net"});
}

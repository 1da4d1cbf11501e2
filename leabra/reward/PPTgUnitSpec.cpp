/*
 * Makes units respond to a rise in net input from one trial to the next and ignore a fall. The
 * reference is kept in misc_1: Compute_Act subtracts it on each call, and PostSettle replaces it
 * once the plus phase has settled.
 */
#include "PPTgUnitSpec.h"

#include <algorithm>

#include "LeabraNetwork.h"
#include "LeabraUnit.h"

void PPTgUnitSpec::Compute_Act(Unit* un, Network* nt, int thread_no) {
  LeabraUnit* u = static_cast<LeabraUnit*>(un);
  const float raw = u->net;
  // the activation sees the rectified, gained delta; the visible net input stays raw so the
  // next trial's reference (PostSettle) is the raw input too
  u->net = std::max(0.0f, (raw - u->misc_1) * d_net_gain);
  inherited::Compute_Act(un, nt, thread_no);
  // This has to follow the inherited call, whose computed activation it overwrites.
  if (clamp_act) {
    u->act = u->act_nd = u->act_eq = u->act_lrn = u->net;
    u->da = 0.0f;
  }
  u->net = raw;
}

void PPTgUnitSpec::PostSettle(LeabraUnit* u, LeabraNetwork* net) {
  inherited::PostSettle(u, net);
  // Updating after the minus phase as well would make the plus phase measure change within the
  // trial.
  if (net->phase == LeabraNetwork::PLUS_PHASE) u->misc_1 = u->net;
}

TA_TYPE_REG(PPTgUnitSpec, LeabraUnitSpec,
            " represents the PPTg -- drives burst firing of dopamine neurons as a function of the positive-only "
            "temporal derivative of its net input from one trial to the next -- misc_1 holds the prior trial net input",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Member(&PPTgUnitSpec::d_net_gain, "d_net_gain", "",
             "extra gain on the delta net input -- brings the delta back into the range the standard activation "
             "function expects");
  reg.Member(&PPTgUnitSpec::clamp_act, "clamp_act", "",
             "clamp the activation directly to the gained delta instead of driving the activation function with it "
             "-- provides a purely linear y-dot reference signal");
}

/*
 * Hands the weight, net input and learning calls of a receiving group to its connection spec, and
 * checks that the group agrees with its senders. The check takes a sample sender and follows
 * other_idx into that unit's send list, where a group of the same projection has to be. If it is
 * not there, projected is cleared, the flag that ProjectionSpec::CheckConnect tests.
 */
#include "RecvCons.h"

#include "ConSpec.h"
#include "Network.h"
#include "Projection.h"
#include "Unit.h"
#include "taMisc.h"

void RecvCons::Init_Weights(Unit* ru, Network* net) {
  if (ConSpec* cs = GetConSpec()) cs->Init_Weights(this, ru, net);
}
// The caller must pass as su the sender of connection idx, as ProjectionSpec::C_Init_Weights does
// with Un(i, net).
void RecvCons::C_Init_Weights(int idx, Unit* ru, Unit* su, Network* net) {
  GetConSpec()->C_Init_Weights(this, idx, ru, su, net);
}
void RecvCons::Init_dWt(Unit* ru, Network* net) { GetConSpec()->Init_dWt(this, ru, net); }
float RecvCons::Compute_Netin(Unit* ru, Network* net) { return GetConSpec()->Compute_Netin(this, ru, net); }
float RecvCons::Compute_Dist(Unit* ru, Network* net) { return GetConSpec()->Compute_Dist(this, ru, net); }
void RecvCons::Compute_dWt(Unit* ru, Network* net) { GetConSpec()->Compute_dWt(this, ru, net); }
void RecvCons::Compute_Weights(Unit* ru, Network* net) { GetConSpec()->Compute_Weights(this, ru, net); }

void RecvCons::CheckThisConfig_impl(bool quiet, bool& ok) {
  // The base check gets a flag of its own, so whatever it writes, an ok that came in false stays
  // false.
  bool base_ok = true;
  BaseCons::CheckThisConfig_impl(quiet, base_ok);
  if (!base_ok) ok = false;
  if (!prjn) return;   // the base check has reported it
  Unit* ru = GetMyOwner<Unit>();
  Network* net = ru ? ru->own_net() : nullptr;
  // An empty group, or one outside a network, has no sender to follow, and only the connection
  // spec's check remains.
  if (size > 0 && net) {
    if (taMisc::CheckError(other_idx < 0 || other_idx != prjn->send_idx, quiet, ok,
                           "unset send_idx, do FixPrjnIndexes or Connect"))
      prjn->projected = false;
    Unit* su = Un(0, net);
    // A null_unit in connection 0 is passed over for connection 1, if there is one; no later
    // connection is tried.
    if (su && su == net->null_unit && size > 1) su = Un(1, net);
    if (su && su == net->null_unit) return;
    if (taMisc::CheckError(!su, quiet, ok, "sending unit is null when it should not be!  rebuild network!")) {
      prjn->projected = false;
    } else if (taMisc::CheckError(other_idx >= su->send.size, quiet, ok,
                                  "send_idx is out of range on sending unit. Do Actions/Remove Cons, then Build, Connect on Network")) {
      prjn->projected = false;
    } else {
      // An other_idx of -1 passes the range test above, as -1 is not >= size; SafeEl then gives
      // null, which the next test reports.
      SendCons* sc = su->send.SafeEl(other_idx);
      if (taMisc::CheckError(!sc, quiet, ok,
                             "send_idx is not set correctly (send guy is NULL). Do Actions/Remove Cons, then Build, Connect on Network")) {
        prjn->projected = false;
      } else if (taMisc::CheckError(sc->prjn != prjn, quiet, ok,
                                    "send_idx doesn't have correct prjn on sending unit. Do Actions/Remove Cons, then Build, Connect on Network")) {
        prjn->projected = false;
      }
    }
  }
  // This also runs after an index error above, and can only turn ok to false.
  if (ConSpec* cs = GetConSpec())
    if (!cs->CheckConfig_RecvCons(this, quiet)) ok = false;
}

TA_TYPE_REG(RecvCons, BaseCons, "receiving connections base class -- one projection's worth of receiving connections",
            "NO_UPDATE_AFTER CAT_Network NEEDS_OBJ_ARGS") {
  reg.Method(&RecvCons::send_idx, "send_idx", "READ_ONLY", "index into sending unit's send. list of SendCons");
  reg.Method(&RecvCons::Init_Weights, "Init_Weights", "CAT_Learning", "initialize weights for group", {"ru", "net"});
  reg.Method(&RecvCons::C_Init_Weights, "C_Init_Weights", "CAT_Learning", "initialize weight for connection idx",
             {"idx", "ru", "su", "net"});
  reg.Method(&RecvCons::Init_dWt, "Init_dWt", "CAT_Learning", "initialize weight-change variables on all cons",
             {"ru", "net"});
  reg.Method(&RecvCons::Compute_Netin, "Compute_Netin", "CAT_Activation",
             "compute net input for weights in this con group", {"ru", "net"});
  reg.Method(&RecvCons::Compute_Dist, "Compute_Dist", "CAT_Activation",
             "compute net distance for con group (ie. euclidean distance)", {"ru", "net"});
  reg.Method(&RecvCons::Compute_dWt, "Compute_dWt", "CAT_Learning", "compute weight changes (the fundamental learning problem)",
             {"ru", "net"});
  reg.Method(&RecvCons::Compute_Weights, "Compute_Weights", "CAT_Learning", "update weights (ie. add delta-wt to wt)",
             {"ru", "net"});
}

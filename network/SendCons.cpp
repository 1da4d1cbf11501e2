/*
 * Forwards net input calls to the connection spec, and checks that a sending group and its
 * projection agree with the receiving side. The check samples one receiving unit; a mismatch found
 * there clears the projection's projected flag as well as reporting an error.
 */
#include "SendCons.h"

#include "ConSpec.h"
#include "Network.h"
#include "Projection.h"
#include "Unit.h"
#include "taMisc.h"

void SendCons::Send_Netin(Network* net, int thread_no, Unit* su) {
  GetConSpec()->Send_Netin(this, net, thread_no, su);
}
void SendCons::Send_Netin_PerPrjn(Network* net, int thread_no, Unit* su) {
  GetConSpec()->Send_Netin_PerPrjn(this, net, thread_no, su);
}

void SendCons::CheckThisConfig_impl(bool quiet, bool& ok) {
  bool base_ok = true;
  // The base check gets its own flag and its failure is merged in, so this code clears ok but
  // never sets it back to true.
  BaseCons::CheckThisConfig_impl(quiet, base_ok);
  if (!base_ok) ok = false;
  if (!prjn) return;
  Unit* su = GetMyOwner<Unit>();
  Network* net = su ? su->own_net() : nullptr;
  if (size == 0 || !net) return;
  // A failure here does not return, so the checks against the receiving unit still run and can
  // report more.
  if (taMisc::CheckError(other_idx < 0 || other_idx != prjn->recv_idx, quiet, ok,
                         "unset recv_idx, do FixPrjnIndexes or Connect"))
    prjn->projected = false;
  // A null unit in the first slot is passed over for the second; if that is the null unit too,
  // there is nothing to compare and the check ends without an error.
  Unit* ru = Un(0, net);
  if (ru && ru == net->null_unit && size > 1) ru = Un(1, net);
  if (ru && ru == net->null_unit) return;
  if (taMisc::CheckError(!ru, quiet, ok, "recv unit is null when it should not be!  rebuild network!")) {
    prjn->projected = false;
  } else if (taMisc::CheckError(other_idx >= ru->recv.size, quiet, ok,
                                "recv_idx is out of range on recv unit. Do Actions/Remove Cons, then Build, Connect on Network")) {
    prjn->projected = false;
  } else {
    RecvCons* rc = ru->recv.SafeEl(other_idx);
    if (taMisc::CheckError(!rc, quiet, ok,
                           "recv_idx is not set correctly (recv guy is NULL). Do Actions/Remove Cons, then Build, Connect on Network")) {
      // An index in range is not enough: the group in that slot must also belong to this
      // projection, otherwise the index names another projection's group.
      prjn->projected = false;
    } else if (taMisc::CheckError(rc->prjn != prjn, quiet, ok,
                                  "recv_idx doesn't have correct prjn on recv unit. Do Actions/Remove Cons, then Build, Connect on Network")) {
      prjn->projected = false;
    }
  }
}

TA_TYPE_REG(SendCons, BaseCons, "sending connections base class -- one projection's worth of sending connections",
            "NO_UPDATE_AFTER CAT_Network NEEDS_OBJ_ARGS") {
  reg.Method(&SendCons::recv_idx, "recv_idx", "READ_ONLY", "index into recv unit's recv. list of RecvCons");
  reg.Method(&SendCons::Send_Netin, "Send_Netin", "CAT_Activation",
             "sender-based net input computation", {"net", "thread_no", "su"});
  reg.Method(&SendCons::Send_Netin_PerPrjn, "Send_Netin_PerPrjn", "CAT_Activation",
             "sender-based net input computation, per projection", {"net", "thread_no", "su"});
}

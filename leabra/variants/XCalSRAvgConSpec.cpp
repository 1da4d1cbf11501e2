/*
 * Learns from sender-receiver averages held on each connection, and checks that the network is set
 * up to provide them. The weight-change loop and the checks are static and take the spec as an
 * argument, so another connection spec can use them without deriving from this one. The loop reads
 * short and medium averages from the connection arrays, which exist only if the projection was
 * built with the right connection type. The checks therefore compare the setting, the built
 * connections and the network's averaging flag, in that order.
 */
#include "XCalSRAvgConSpec.h"

#include "LeabraNetwork.h"
#include "LeabraSRAvgCon.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "Projection.h"
#include "RecvCons.h"
#include "taMisc.h"

// The caller names the variable indices of the two averages, so connection types with a different
// layout can share the loop.
void XCalSRAvgConSpec::Compute_dWt_SRAvg(const LeabraConSpec& spec, LeabraSendCons* cg, LeabraUnit* su,
                                         LeabraNetwork* net, int sravg_s_var, int sravg_m_var) {
  if (spec.ignore_unlearnable && net->unlearnable_trial) return;
  // Connections built with another type may have fewer variables; reading those indices would run
  // past their arrays, so such a group is left without weight changes.
  if (cg->NConVars() <= sravg_m_var || cg->NConVars() <= sravg_s_var) return;
  const float s_nrm = net->sravg_vals.s_nrm, m_nrm = net->sravg_vals.m_nrm;
  // The sender's share of the long-term threshold is the same for the whole group and is computed
  // once. With a mix of 0.5, a sender avg_m of 0.4 and a receiver avg_l of 0.3, the threshold is
  // 0.2 * 0.3 = 0.06.
  const float thr_l = spec.xcal.thr_l_mix * su->avg_m;
  const float lrate = spec.cur_lrate;
  float* dw = cg->OwnCnVar(DWT);
  const float* s = cg->OwnCnVar(sravg_s_var);
  const float* m = cg->OwnCnVar(sravg_m_var);
  const int* idx = cg->UnIdxArray();
  // The index array holds positions in the network's flat unit list, which is how a sending group
  // finds its receivers.
  Unit** flat = net->units_flat.Els();
  for (int i = 0; i < cg->size; ++i) {
    const float ru_avg_l = static_cast<LeabraUnit*>(flat[idx[i]])->avg_l;
    C_dWt_SRAvg(spec.xcal, lrate, dw[i], s_nrm * s[i], m_nrm * m[i], thr_l * ru_avg_l);
  }
}

void XCalSRAvgConSpec::Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  Compute_dWt_SRAvg(*this, cg, su, net, SRAVG_S, SRAVG_M);
}

// Stops at the first problem and returns false, even when it has repaired it, so the caller must
// check again. After a wrong con_type is replaced, the next check still fails on the old
// connections until a Build, and only then is the averaging flag looked at.
bool XCalSRAvgConSpec::CheckSRAvgConfig(LeabraConSpec& spec, RecvCons* cg, bool quiet, TypeDef* need,
                                        bool need_force, const char* needed_for) {
  if (!cg || !cg->prjn) return true;
  Projection* prjn = cg->prjn;
  bool ok = true;
  if (!prjn->con_type || !prjn->con_type->InheritsFrom(need)) {
    taMisc::CheckError(true, quiet, ok, prjn->GetPathNames(), "does not have con_type =", need->name,
                       "-- required for", needed_for,
                       "-- I just fixed this for you in this projection, but must do Build to get it to take effect");
    prjn->con_type = need;
    prjn->projected = false;   // its connections are of the old type until the Build
    return false;
  }
  // the setting is right but these connections were built before it: their arrays lack the
  // averages, so the network must be built again before it runs
  if (!cg->con_type || !cg->con_type->InheritsFrom(need)) {
    taMisc::CheckError(true, quiet, ok, prjn->GetPathNames(), "connections were built with con_type =",
                       cg->con_type ? cg->con_type->name : taString("none"), "but", need->name,
                       "is required -- do Build on the network to rebuild them with the new type");
    // Nothing in the settings needs changing here; clearing the flag marks the projection as not
    // yet built.
    prjn->projected = false;
    return false;
  }
  if (need_force) {
    Network* nw = prjn->own_net();
    LeabraNetwork* net =
        nw && nw->InheritsFrom(LeabraNetwork::StatTypeDef()) ? static_cast<LeabraNetwork*>(nw) : nullptr;
    // The type test above leaves net null for a network that is not a Leabra one, and the flag is
    // then not checked.
    if (net && !net->ct_sravg.force_con) {
      taMisc::CheckError(true, quiet, ok, prjn->GetPathNames(), "connection spec", spec.name,
                         "learns from connection-level values, which the network accumulates under its learning "
                         "rule only with ct_sravg.force_con on -- I just turned it on in the network");
      net->ct_sravg.force_con = true;
      return false;
    }
  }
  return ok;
}

// Other learning rules pass unchecked. Both rules named here need the connection type, but only
// CTLEABRA_XCAL also needs force_con.
bool XCalSRAvgConSpec::CheckSRAvgRules(LeabraConSpec& spec, RecvCons* cg, bool quiet, TypeDef* need) {
  if (spec.learn_rule != CTLEABRA_XCAL && spec.learn_rule != CTLEABRA_CAL) return true;
  return CheckSRAvgConfig(spec, cg, quiet, need, spec.learn_rule == CTLEABRA_XCAL,
                          "CTLEABRA_CAL or _XCAL learning to hold the sravg connection-level values");
}

bool XCalSRAvgConSpec::CheckConfig_RecvCons(RecvCons* cg, bool quiet) {
  return CheckSRAvgRules(*this, cg, quiet, LeabraSRAvgCon::StatTypeDef());
}

TA_TYPE_REG(XCalSRAvgConSpec, LeabraConSpec, "send-recv average at the connection level learning in XCal",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
            "EXPAND CAT_Leabra") {
  reg.Method(&XCalSRAvgConSpec::CheckConfig_RecvCons, "CheckConfig_RecvCons", "CAT_Structure",
             "check the projection's connection type and the network's connection-level averaging (repairs what "
             "it reports; returns false then)", {"cg", "quiet"});
}

/*
 * Resets the extra per-connection variable sdwt together with dwt, works out the fast learning
 * rate for an epoch, and registers the fast-weight types with the type system. Zeroing has two
 * routes, one connection at a time or a whole group in one fill, and both touch sdwt only after
 * HasSDwt confirms that the group carries it. The registration blocks repeat the enum values of
 * the headers as literals, so the two must change together.
 */
#include "FastWtConSpec.h"

#include "LeabraNetwork.h"
#include "RecvCons.h"

namespace {
// A group that owns its connections is judged by its variable count: SDWT is index 5, so at least
// 6 variables are needed. A group of pointers is judged by its record type, and a null type counts
// as not having sdwt.
bool HasSDwt(const BaseCons* cg) {
  return cg->OwnCons() ? cg->NConVars() > FastWtConSpec::SDWT
                       : cg->con_type && cg->con_type->InheritsFrom(FastWtCon::StatTypeDef());
}
}  // namespace

void FastWtConSpec::C_Init_dWt(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) {
  cg->Cn(idx, DWT, net) = 0.0f;
  if (HasSDwt(cg)) cg->Cn(idx, SDWT, net) = 0.0f;
}

// Both refusals come before the first write, so a false return leaves the group untouched.
bool FastWtConSpec::Init_dWt_Group(RecvCons* cg, Unit* ru, Network* net) {
  if (!(KeptInitSteps<FastWtConSpec>() & PLAIN_DWT) || (cg->OwnCons() && cg->NConVars() <= DWT)) return false;
  FillConVar(cg, DWT, 0.0f, net);
  if (HasSDwt(cg)) FillConVar(cg, SDWT, 0.0f, net);
  return true;
}

void FastWtConSpec::SetCurLrate(LeabraNetwork* net, int epoch) {
  inherited::SetCurLrate(net, epoch);
  // Computed from lrate rather than from the previous cur_lrate, so repeated calls do not
  // compound. With lrate 0.05 and a schedule value of 0.5 the result is 0.025; with use_lrs off it
  // stays 0.05.
  fast_wt.cur_lrate = fast_wt.use_lrs ? lrate_sched.GetVal(epoch) * fast_wt.lrate : fast_wt.lrate;
}

namespace {
const char* kSpecOpts =
    "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
    "EXPAND CAT_Leabra";
}

TA_TYPE_REG(FastWtCon, LeabraCon, "fast weight connection: standard wt learns fast, but decays toward slow weight value",
            "NO_UPDATE_AFTER CAT_Network CAT_Leabra") {
  reg.Member(&FastWtCon::sdwt, "sdwt", "NO_SAVE", "slow weight delta-weight change");
}

TA_TYPE_REG(FastWtSpec, SpecMemberBase, "specificiations for fast weights",
            "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Enum<FastWtSpec::DecayMode>(
      "DecayMode", {{"ALWAYS", 0, "always decay all weights toward the slow weight (swt)"},
                    {"SU_PROP", 1, "decay in proportion to the sending unit activation: decay will only happen "
                                   "after sending activity has dissipated"},
                    {"SU_THR", 2, "only decay weights when sending unit activation is below the threshold "
                                  "(nominally .1)"}});
  reg.Member(&FastWtSpec::lrate, "lrate", "", "learning rate of the fast weights");
  reg.Member(&FastWtSpec::use_lrs, "use_lrs", "DEF_false",
             "use learning rate schedule to modify cur_lrate learning rate?");
  reg.Member(&FastWtSpec::cur_lrate, "cur_lrate", "READ_ONLY NO_INHERIT SHOW",
             "current actual learning rate = lrate * lrate_sched current value (* 1 if no lrate_sched)");
  reg.Member(&FastWtSpec::decay, "decay", "", "rate of decay toward the slow weight values");
  reg.Member(&FastWtSpec::slw_sat, "slw_sat", "DEF_true",
             "does fast weight contribute to saturation of slow weights?");
  reg.Member(&FastWtSpec::dk_mode, "dk_mode", "", "how to apply the decay of the fast weights back to the slow weight");
}

TA_TYPE_REG(FastWtConSpec, LeabraConSpec,
            "fast weight connection: standard wt learns fast, but decays toward slow weight value -- WARNING THIS "
            "CODE IS NONFUNCTIONAL AT THE MOMENT",
            kSpecOpts) {
  // The literal 5 has to equal SWT + 1 in the header; a variable added to the base connection
  // would shift one and not the other.
  reg.Enum<FastWtConSpec::FastWtConVars>("FastWtConVars", {{"SDWT", 5, "slow weight delta-weight change"}});
  reg.Member(&FastWtConSpec::fast_wt, "fast_wt", "CAT_Learning",
             "fast weight specs: fast weights are added in separately to overall weight value as an increment");
  reg.Method(&FastWtConSpec::SetCurLrate, "SetCurLrate", "CAT_Learning",
             "set the current learning rates from the schedules at the given epoch", {"net", "epoch"});
}

// The learn-flag connection specs: one sending group per call over its own value arrays,
// receivers from the flat unit table; receivers without the LEARN flag are left alone.

#include <cmath>

#include "LearnFlagDeltaConSpec.h"
#include "LearnFlagHebbConSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "Projection.h"

// Adds one trial's change to each DWT and leaves the weights alone. With cur_lrate 0.01, act_p
// 0.8, act_m 0.5 and a sender value of 0.5, the unmodulated change is 0.01 * 0.3 * 0.5 = 0.0015. A
// dav of -0.4 makes it -0.0006 under DA_MOD and +0.0006 under DA_MOD_ABS.
void LearnFlagDeltaConSpec::Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  float* dw = cg->OwnCnVar(DWT);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  // The group belongs to one sending unit, so its factor is the same for the whole loop and is
  // read once.
  const float x = SendActOf(su);
  for (int i = 0; i < cg->size; ++i) {
    const LeabraUnit* ru = static_cast<const LeabraUnit*>(flat[idx[i]]);
    // Skipping leaves dw[i] as it was, so change already accumulated there is kept rather than
    // zeroed.
    if (!ru->HasLearnFlag()) continue;
    switch (da_mod) {
      case NO_DA_MOD: C_Compute_dWt_Delta_NoDa(dw[i], ru->act_p, ru->act_m, x); break;
      // A dav of zero gives no change here or in the absolute mode, even when the receiver's LEARN
      // flag is set.
      case DA_MOD: C_Compute_dWt_Delta_Da(dw[i], ru->act_p, ru->act_m, x, ru->dav); break;
      case DA_MOD_ABS: C_Compute_dWt_Delta_Da(dw[i], ru->act_p, ru->act_m, x, std::fabs(ru->dav)); break;
    }
  }
}

void LearnFlagHebbConSpec::Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  Compute_SAvgCor(cg, su, net);   // stored in the group even when nothing learns
  // The pointer is null when the group has no projection or its source is not a LeabraLayer; the
  // group then learns nothing.
  const LeabraLayer* slay = cg->prjn ? dynamic_cast<const LeabraLayer*>(cg->prjn->from.ptr()) : nullptr;
  // A sending layer whose mean plus-phase activity is below the threshold is skipped whole; a mean
  // equal to the threshold still learns.
  if (!slay || savg_cor.thresh > slay->acts_p.avg) return;
  float* dw = cg->OwnCnVar(DWT);
  const float* lw = cg->OwnCnVar(LWT);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  const float x = SendActOf(su);
  // Read this only after Compute_SAvgCor above, which refreshes the correction held in the group.
  const float c = cg->savg_cor;
  for (int i = 0; i < cg->size; ++i) {
    const LeabraUnit* ru = static_cast<const LeabraUnit*>(flat[idx[i]]);
    if (!ru->HasLearnFlag()) continue;
    // The rule works on linear weights, so the stored LWT goes through the inverse sigmoid first.
    // The bracket in the rule reduces to c * x - lin: with c 1, x 0.8 and lin 0.3 it is 0.56 -
    // 0.06 = 0.5, so the weight is drawn towards c * x.
    const float lin = wt_sig_fun_inv.Eval(lw[i]);
    switch (da_mod) {
      case NO_DA_MOD: C_Compute_dWt_Hebb_NoDa(dw[i], c, lin, ru->act_p, x); break;
      // A negative dav turns the rule round, pushing the linear weight away from c * x instead of
      // towards it.
      case DA_MOD: C_Compute_dWt_Hebb_Da(dw[i], c, lin, ru->act_p, x, ru->dav); break;
      case DA_MOD_ABS: C_Compute_dWt_Hebb_Da(dw[i], c, lin, ru->act_p, x, std::fabs(ru->dav)); break;
    }
  }
}

namespace {
const char* kSpecOpts =
    "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
    "EXPAND CAT_Leabra";

// The slots macro gives each spec its own nested enums, which are distinct types under the same
// names. The template reaches them through T, so one body registers both specs.
template <class T> void RegLearnFlagMembers(TypeReg<T>& reg) {
  // The numbers must match the enum values in LEARN_FLAG_CON_SPEC_SLOTS.
  reg.template Enum<typename T::DaModType>(
      "DaModType",
      {{"NO_DA_MOD", 0, "do not modulate the learning by recv unit dopamine value (dav)"},
       {"DA_MOD", 1, "modulate the learning by multiplying directly by the recv unit dopamine value (dav) -- this "
                     "will change the sign of learning as a function of the sign of the dopamine value"},
       {"DA_MOD_ABS", 2, "modulate the learning by multiplying by the absolute value of the recv unit dopamine "
                         "value (dav) -- this does not change the sign, only the magnitude of learning"}});
  reg.template Enum<typename T::SendAct>(
      "SendAct", {{"ACT_M", 0, "use act_m -- minus phase activation state"},
                  {"ACT_P", 1, "use act_p -- plus phase activation state"}});
  reg.Member(&T::da_mod, "da_mod", "", "how does receiving unit dopamine modulate learning (or not)?");
  reg.Member(&T::send_act, "send_act", "", "what to use for the sending activation value in learning");
}
}  // namespace

TA_TYPE_REG(LearnFlagDeltaConSpec, LeabraConSpec,
            "delta rule learning (plus - minus) * sender, only for receiving units with the LEARN flag set -- "
            "optionally modulated by the receiving unit's dopamine value -- used for gdPVLV learning in "
            "subcortical areas",
            kSpecOpts) {
  RegLearnFlagMembers(reg);
}

TA_TYPE_REG(LearnFlagHebbConSpec, LeabraConSpec,
            "hebbian learning with sending average correction, only for receiving units with the LEARN flag set "
            "-- optionally modulated by the receiving unit's dopamine value -- used for gdPVLV learning in "
            "subcortical areas",
            kSpecOpts) {
  RegLearnFlagMembers(reg);
}

/*
 * Adds to each connection's weight change the learning rate times the receiver's plus-minus
 * difference times the sender's trace. The two entry points differ in the soft bound, which only
 * the CHL form can apply. Both leave the weight changes alone on unlearnable trials when
 * ignore_unlearnable is set.
 */
#include "TDRewPredConSpec.h"

#include "LeabraNetwork.h"
#include "LeabraSendCons.h"
#include "LeabraTdUnit.h"

void TDRewPredConSpec::Defaults_init() {
  // Pure error learning with no Hebbian share. The random initial weights have mean and variance
  // 0, so predictions start without a bias.
  SetUnique("lmix", true);
  lmix.hebb = 0.0f;
  lmix.err = 1.0f;
  SetUnique("rnd", true);
  rnd.mean = 0.0f;
  rnd.var = 0.0f;
  SetUnique("wt_limits", true);
  wt_limits.sym = false;
}

void TDRewPredConSpec::Defaults_impl() {
  inherited::Defaults_impl();
  Defaults_init();
}

namespace {
// the sender's trace; a sender that is not a TD unit keeps none, so it teaches nothing
inline bool TraceOf(const LeabraUnit* su, float& tr) {
  if (!su->InheritsFrom(LeabraTdUnit::StatTypeDef())) return false;
  tr = static_cast<const LeabraTdUnit*>(su)->trace;
  return true;
}
}  // namespace

void TDRewPredConSpec::Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (ignore_unlearnable && net->unlearnable_trial) return;
  float tr;
  // tr has a value only when TraceOf returns true, hence the return before any use.
  if (!TraceOf(su, tr)) return;
  float* dw = cg->OwnCnVar(DWT);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  for (int i = 0; i < cg->size; ++i) {
    const LeabraUnit* ru = static_cast<const LeabraUnit*>(flat[idx[i]]);
    C_Compute_dWt_Delta_NoSB(dw[i], ru->act_p, ru->act_m, tr);
  }
}

void TDRewPredConSpec::Compute_dWt_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (ignore_unlearnable && net->unlearnable_trial) return;
  float tr;
  if (!TraceOf(su, tr)) return;
  float* dw = cg->OwnCnVar(DWT);
  const float* wt = cg->OwnCnVar(WT);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  for (int i = 0; i < cg->size; ++i) {
    const LeabraUnit* ru = static_cast<const LeabraUnit*>(flat[idx[i]]);
    // The bound works on the linear weight, so the sigmoid is inverted first. With err_sb set and
    // a linear weight of 0.4, an error of 0.15 becomes 0.15 x 0.6 = 0.09, and -0.15 becomes -0.15
    // x 0.4 = -0.06.
    C_Compute_dWt_Delta(dw[i], wt_sig_fun_inv.Eval(wt[i]), ru->act_p, ru->act_m, tr);
  }
}

TA_TYPE_REG(TDRewPredConSpec, LeabraConSpec,
            "Reward Prediction connections: for TD RewPred Layer, uses TD algorithm for predicting rewards -- "
            "learning rule is (act_p - act_m) * sender trace",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {}

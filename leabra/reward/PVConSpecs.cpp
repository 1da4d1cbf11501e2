// The PVLV delta-rule connection specs: one sending group per call over its own arrays,
// receivers from the flat unit table.

#include "LeabraNetwork.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "NVConSpec.h"
#include "PVConSpec.h"
#include "PVrConSpec.h"

void PVConSpec::Initialize() {
  send_act = ACT_P;
  // Marks lrate as this spec's own, so that a parent spec's value does not replace it.
  SetUnique("lrate", true);
  lrate = 0.01f;
  // The weight-change code reads cur_lrate, not lrate, so both get the starting value.
  cur_lrate = 0.01f;
  lrs_value = NO_LRS;
  PVDeltaInit();
}

// Shared by Initialize and Defaults_impl. It leaves the learning rate out, so restoring defaults
// does not set lrate to 0.01 through this method.
void PVConSpec::PVDeltaInit() {
  lmix.hebb = 0.0f;
  lmix.err = 1.0f;
  lmix.err_sb = false;
  rnd.mean = 0.1;
  rnd.var = 0.0;
  wt_limits.sym = false;
  wt_sig.gain = 1.0f;
  wt_sig.off = 1.0f;
  wt_sig.dwt_norm = false;
  // Must come after gain and offset are set, since the sigmoid functions used by the weight
  // updates are built from them.
  CreateWtSigFun();
}

void PVConSpec::Defaults_impl() {
  inherited::Defaults_impl();
  PVDeltaInit();
}

// err_sb is not forced here, so soft bounding stays the user's choice, and the weight update
// honours it.
void PVConSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // the delta rule has no Hebbian part and normalises nothing, whatever was entered
  lmix.hebb = 0.0f;
  lmix.err = 1.0f;
  wt_sig.dwt_norm = false;
}

// Accumulates into DWT; the weights move only in Compute_Weights. For a receiver clamped to act_p
// 0 with act_m 0.6, a sender value of 0.5 and a rate of 0.01, the change is 0.01 * -0.6 * 0.5 =
// -0.003.
void PVConSpec::Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  // Returning here keeps what DWT already holds; it only adds nothing for this trial.
  if (ignore_unlearnable && net->unlearnable_trial) return;
  float* dw = cg->OwnCnVar(DWT);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  const float x = send_act == ACT_MID ? su->act_mid : su->act_p;
  const float lr = cur_lrate;
  for (int i = 0; i < cg->size; ++i) {
    const LeabraUnit* ru = static_cast<LeabraUnit*>(flat[idx[i]]);
    dw[i] += lr * (ru->act_p - ru->act_m) * x;
  }
}

// Applies and clears DWT, keeping the applied change in PDW. With err_sb on and a linear weight of
// 0.4, a change of 0.1 shrinks to 0.06 and gives 0.46, while -0.1 shrinks to -0.04 and gives 0.36.
// A zero change leaves the weight alone but still resets PDW to 0.
void PVConSpec::Compute_Weights_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  const int n = cg->size;
  float* wt = cg->OwnCnVar(WT);
  float* dw = cg->OwnCnVar(DWT);
  float* pdw = cg->OwnCnVar(PDW);
  float* lw = cg->OwnCnVar(LWT);
  const float* sw = cg->OwnCnVar(SWT);
  for (int i = 0; i < n; ++i) C_Compute_Weights_CtLeabraXCAL(wt[i], dw[i], pdw[i], lw[i], sw[i]);
}

void PVrConSpec::Defaults_impl() {
  inherited::Defaults_impl();
  // Weight decreases run at a hundredth of the rate of increases by default, so a learned
  // expectation fades slowly.
  wt_dec_mult = 0.01f;
}

void PVrConSpec::Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (ignore_unlearnable && net->unlearnable_trial) return;
  float* dw = cg->OwnCnVar(DWT);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  const float x = su->act_p;   // send_act is not consulted here
  for (int i = 0; i < cg->size; ++i) {
    const LeabraUnit* ru = static_cast<LeabraUnit*>(flat[idx[i]]);
    // The two receiver activations are passed separately, and the helper adds the change to DWT
    // through the reference.
    C_Compute_dWt_Delta(dw[i], ru->act_p, ru->act_m, x);
  }
}

void NVConSpec::Defaults_impl() {
  inherited::Defaults_impl();
  decay = 0.0f;
}

// Decay is taken off DWT before the zero test, so weights shrink even on a trial without learning.
// With decay 0.5, cur_lrate 0.01 and a linear weight of 0.4, DWT drops by 0.002 and the weight
// goes to 0.398 when soft bounding is off. With decay 0 the update comes out the same as
// PVConSpec's.
void NVConSpec::Compute_Weights_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  const int n = cg->size;
  float* wt = cg->OwnCnVar(WT);
  float* dw = cg->OwnCnVar(DWT);
  float* pdw = cg->OwnCnVar(PDW);
  float* lw = cg->OwnCnVar(LWT);
  const float* sw = cg->OwnCnVar(SWT);
  const float decay_lrate = decay * cur_lrate;
  for (int i = 0; i < n; ++i) C_Compute_Weights_NV(wt[i], dw[i], pdw[i], lw[i], sw[i], decay_lrate);
}

namespace {
const char* kSpecOpts =
    "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
    "EXPAND CAT_Leabra";
}

TA_TYPE_REG(PVConSpec, LeabraConSpec,
            "pvlv connection spec: learns using delta rule from act_p - act_m values -- does not use hebb or err_sb "
            "parameters",
            kSpecOpts) {
  // ACT_P is 0 here but 1 in the SendAct enum of the learn-flag specs, so the raw numbers cannot
  // be carried from one to the other.
  reg.Enum<PVConSpec::SendActVal>("SendActVal", {{"ACT_P", 0, "plus phase activation state"},
                                                 {"ACT_MID", 1, "mid-minus activation state (not typically used)"}});
  reg.Member(&PVConSpec::send_act, "send_act", "CAT_Learning", "which sending activation enters the delta rule");
}

TA_TYPE_REG(PVrConSpec, PVConSpec,
            "primary value connection spec with asymmetrical learning rates -- used for reward detection connections "
            "-- have asymmetric weight decrease to lock in expectations for longer",
            kSpecOpts) {
  reg.Member(&PVrConSpec::wt_dec_mult, "wt_dec_mult", "CAT_Learning",
             "multiplier for weight decrease rate relative to basic lrate used for weight increases");
}

TA_TYPE_REG(NVConSpec, PVConSpec,
            "novelty value connection spec: learns using delta rule from act_p - act_m values -- does not use hebb or "
            "err_sb parameters -- has decay to refresh novelty if not seen for a while..",
            kSpecOpts) {
  // The lower bound matters because the decay term is subtracted: a negative value would make
  // positive weights grow at every update.
  reg.Member(&NVConSpec::decay, "decay", "MIN_0 CAT_Learning",
             "amount by which weights decay over time -- this decay rate is multiplied by the learning rate and "
             "applied at every weight update, so it acts as a proportion, restoring some novelty");
}

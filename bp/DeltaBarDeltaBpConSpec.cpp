/*
 * Updates weights with a learning rate stored per connection. C_Init_Weights seeds that rate from
 * the spec, and each weight update adjusts it from the signs of dwt and pdw before using it.
 * Receiving groups go through Compute_Weights and the bias through B_Compute_Weights; both share
 * the per-connection C_ functions and fall back to BpConSpec when there is no slot for the rate.
 */
#include "DeltaBarDeltaBpConSpec.h"
#include "TypeRegRef.h"

#include "BpNetwork.h"
#include "BpSendCons.h"
#include "BpUnit.h"
#include "DeltaBarDeltaBpCon.h"
#include "Network.h"
#include "RecvCons.h"

void DeltaBarDeltaBpConSpec::Initialize() {
  min_obj_type = DeltaBarDeltaBpCon::StatTypeDef();
  lrate_incr = 0.1f;
  lrate_decr = 0.9f;
  act_lrate_incr = lrate_incr * lrate;
}

void DeltaBarDeltaBpConSpec::Copy_(const DeltaBarDeltaBpConSpec& cp) {
  lrate_incr = cp.lrate_incr;
  lrate_decr = cp.lrate_decr;
  act_lrate_incr = cp.act_lrate_incr;
}

void DeltaBarDeltaBpConSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // The additive step is a fraction of the spec's lrate, so editing either factor must recompute
  // it: 0.1 * 0.2 gives 0.02.
  act_lrate_incr = lrate_incr * lrate;
}

void DeltaBarDeltaBpConSpec::Defaults_impl() {
  inherited::Defaults_impl();
  lrate_incr = 0.1f;
  lrate_decr = 0.9f;
  act_lrate_incr = 0.02f;
}

// A group or bias made with plain BpCon records has no local rate (the configuration check
// reports the connection type); it then learns with the spec's rate instead of writing past
// its value arrays.
static inline bool HasLocalLrate(const BaseCons* cg) {
  // LRATE is index 3, so a group that owns its values needs at least four variables per
  // connection. A group of pointers counts as having the rate.
  return cg->PtrCons() || cg->NConVars() > DeltaBarDeltaBpConSpec::LRATE;
}

void DeltaBarDeltaBpConSpec::C_Init_Weights(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) {
  BpConSpec::C_Init_Weights(cg, idx, ru, su, net);
  // Initializing weights also restarts the local rate, discarding what earlier updates had
  // adapted.
  if (HasLocalLrate(cg)) cg->Cn(idx, LRATE, net) = lrate;
}

void DeltaBarDeltaBpConSpec::Compute_Weights(RecvCons* cg, Unit* ru, Network* net) {
  if (!HasLocalLrate(cg)) {
    BpConSpec::Compute_Weights(cg, ru, net);
    return;
  }
  // Read once, so that the loops over owned values need not test the mode for each connection.
  const MomentumType mt = momentum_type;
  if (cg->OwnCons()) {
    float* wts = cg->OwnCnVar(WT);
    float* dwts = cg->OwnCnVar(DWT);
    float* pdws = cg->OwnCnVar(PDW);
    float* lrs = cg->OwnCnVar(LRATE);
    const int n = cg->size;
    if (mt == AFTER_LRATE) {
      // Weight decay goes into dwt first, so it can influence the sign test. Without decay, with
      // rate 0.1, act_lrate_incr 0.01, momentum 0.9, dwt 0.5 and pdw 0.2, the rate rises to 0.11,
      // pdw becomes 0.055 + 0.18 = 0.235, and wt grows by that. With pdw -0.2 and lrate_decr 0.9
      // the rate would fall to 0.09. A zero product leaves it alone.
      for (int i = 0; i < n; ++i) C_AFT_Compute_Weights(wts[i], dwts[i], pdws[i], lrs[i]);
    } else if (mt == BEFORE_LRATE) {
      // Here pdw holds changes not yet scaled by the rate, so a new rate acts on the whole
      // momentum: the same numbers give pdw 0.68 and a step of 0.11 * 0.68, about 0.075.
      for (int i = 0; i < n; ++i) C_BEF_Compute_Weights(wts[i], dwts[i], pdws[i], lrs[i]);
    } else {
      for (int i = 0; i < n; ++i) C_NRM_Compute_Weights(wts[i], dwts[i], pdws[i], lrs[i]);
    }
  } else {
    // Pointer groups have no contiguous arrays to walk, so each variable is reached through PtrCn;
    // the references make the updates land in the stored values.
    for (int i = 0; i < cg->size; ++i) {
      float& wt = cg->PtrCn(i, WT, net);
      float& dwt = cg->PtrCn(i, DWT, net);
      float& pdw = cg->PtrCn(i, PDW, net);
      float& lr = cg->PtrCn(i, LRATE, net);
      if (mt == AFTER_LRATE) C_AFT_Compute_Weights(wt, dwt, pdw, lr);
      else if (mt == BEFORE_LRATE) C_BEF_Compute_Weights(wt, dwt, pdw, lr);
      else C_NRM_Compute_Weights(wt, dwt, pdw, lr);
    }
  }
  // Limits come last, on the finished weights; pdw keeps the unlimited step.
  ApplyLimits(cg, ru, net);
}

void DeltaBarDeltaBpConSpec::B_Compute_Weights(RecvCons* bias, BpUnit* ru) {
  // A missing, empty or pointer bias is skipped, since the code below takes references to element
  // 0 of owned values.
  if (!bias || bias->size < 1 || !bias->OwnCons()) return;
  if (bias->NConVars() <= LRATE) {
    BpConSpec::B_Compute_Weights(bias, ru);
    return;
  }
  float& wt = bias->OwnCn(0, WT);
  float& dwt = bias->OwnCn(0, DWT);
  float& pdw = bias->OwnCn(0, PDW);
  float& lr = bias->OwnCn(0, LRATE);
  switch (momentum_type) {
    case AFTER_LRATE: C_AFT_Compute_Weights(wt, dwt, pdw, lr); break;
    case BEFORE_LRATE: C_BEF_Compute_Weights(wt, dwt, pdw, lr); break;
    case NORMALIZED: C_NRM_Compute_Weights(wt, dwt, pdw, lr); break;
  }
  wt_limits.ApplyLimits(wt);
}

TA_TYPE_REG(DeltaBarDeltaBpConSpec, BpConSpec, " delta-bar-delta has local learning rates for each connection",
            "EXT_spec CAT_Bp") {
  reg.Enum<DeltaBarDeltaBpConSpec::DBDBpConVars>("DBDBpConVars", {{"LRATE", 3, "local learning rate"}});
  reg.Member(&DeltaBarDeltaBpConSpec::lrate_incr, "lrate_incr", "", "rate of learning rate increase (additive)");
  reg.Member(&DeltaBarDeltaBpConSpec::lrate_decr, "lrate_decr", "", "rate of learning rate decrease (multiplicative)");
  reg.Member(&DeltaBarDeltaBpConSpec::act_lrate_incr, "act_lrate_incr", "HIDDEN", "actual lrate increase (times lrate)");
  RegRefMethod(reg, &DeltaBarDeltaBpConSpec::C_UpdateLrate, "C_UpdateLrate", "",
               "one connection's learning rate: up by act_lrate_incr while dwt and pdw agree in sign, times lrate_decr when they differ",
               {"lrate", "dwt", "pdw"});
  RegRefMethod(reg, &DeltaBarDeltaBpConSpec::C_AFT_Compute_Weights, "C_AFT_Compute_Weights", "",
               "one connection's weight update, the learning rate applied after the momentum", {"wt", "dwt", "pdw", "lrate"});
  RegRefMethod(reg, &DeltaBarDeltaBpConSpec::C_BEF_Compute_Weights, "C_BEF_Compute_Weights", "",
               "one connection's weight update, the learning rate applied before the momentum", {"wt", "dwt", "pdw", "lrate"});
  RegRefMethod(reg, &DeltaBarDeltaBpConSpec::C_NRM_Compute_Weights, "C_NRM_Compute_Weights", "",
               "one connection's weight update, the momentum normalized", {"wt", "dwt", "pdw", "lrate"});
  reg.Method(&DeltaBarDeltaBpConSpec::Compute_Weights, "Compute_Weights", "CAT_Learning",
             "update weights (ie. add delta-wt to wt, zero delta-wt)", {"cg", "ru", "net"});
  reg.Method(&DeltaBarDeltaBpConSpec::B_Compute_Weights, "B_Compute_Weights", "CAT_Learning", "for the bias unit",
             {"bias", "ru"});
}

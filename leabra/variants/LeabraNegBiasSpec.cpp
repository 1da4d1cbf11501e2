/*
 * Restricts bias learning to downward changes. The change methods run the inherited computation
 * and, with updt_immed set, apply the result at once through B_Compute_Weights; otherwise it waits
 * in DWT until that method is called.
 */
#include "LeabraNegBiasSpec.h"

#include "RecvCons.h"

void LeabraNegBiasSpec::B_Compute_dWt_LeabraCHL(RecvCons* bias, LeabraUnit* u) {
  inherited::B_Compute_dWt_LeabraCHL(bias, u);
  if (updt_immed) B_Compute_Weights(bias, u);
}

void LeabraNegBiasSpec::B_Compute_dWt_CtLeabraXCAL(RecvCons* bias, LeabraUnit* u, LeabraLayer* lay) {
  inherited::B_Compute_dWt_CtLeabraXCAL(bias, u, lay);
  if (updt_immed) B_Compute_Weights(bias, u);
}

void LeabraNegBiasSpec::B_Compute_dWt_CtLeabraCAL(RecvCons* bias, LeabraUnit* u, LeabraLayer* lay) {
  // This reaches the override above, which already handles updt_immed; updating again here would
  // apply the decay twice.
  B_Compute_dWt_CtLeabraXCAL(bias, u, lay);
}

void LeabraNegBiasSpec::B_Compute_Weights(RecvCons* bias, LeabraUnit* u) {
  if (!learn || !bias || bias->size < 1 || !bias->OwnCons() || bias->NConVars() <= PDW) return;
  float& wt = bias->OwnCn(0, WT);
  float& dwt = bias->OwnCn(0, DWT);
  if (dwt > 0.0f) dwt = 0.0f;   // positive changes are dropped
  // With decay 0.1, a weight of -0.5 and a dropped positive change, the step is +0.05 and the
  // weight becomes -0.45.
  dwt -= decay * wt;
  bias->OwnCn(0, PDW) = dwt;
  wt += dwt;
  dwt = 0.0f;
  // Limits act on the weight after the step, so PDW keeps the change as it was before limiting.
  switch (wt_limits.type) {
    case WeightLimits::GT_MIN: wt = std::max(wt, wt_limits.min); break;
    case WeightLimits::LT_MAX: wt = std::min(wt, wt_limits.max); break;
    case WeightLimits::MIN_MAX:
      wt = std::max(wt, wt_limits.min);
      wt = std::min(wt, wt_limits.max);
      break;
    default: break;
  }
}

TA_TYPE_REG(LeabraNegBiasSpec, LeabraBiasSpec,
            "only learns negative bias changes, not positive ones (decay restores back to zero)",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
            "EXPAND CAT_Leabra") {
  reg.Member(&LeabraNegBiasSpec::decay, "decay", "CAT_Learning", "rate of weight decay towards zero");
  reg.Member(&LeabraNegBiasSpec::updt_immed, "updt_immed", "CAT_Learning",
             "update weights immediately when weights are changed");
}

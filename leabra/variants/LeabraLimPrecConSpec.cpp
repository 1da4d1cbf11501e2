/*
 * Rounds a sending group's weights in place once their regular update is done. The three
 * learning-rule entry points each run an inherited update and then Compute_LimPrecWts. That order
 * is required: rounding first would leave the updated weights at full precision.
 */
#include "LeabraLimPrecConSpec.h"

#include "LeabraSendCons.h"

void LeabraLimPrecConSpec::Compute_LimPrecWts(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  float* wt = cg->OwnCnVar(WT);
  const float levels = prec_levels;   // a local: the loop then vectorises
  const int n = cg->size;
  // With 4 levels a weight of 0.6 becomes 4 * 0.6 + 0.5 = 2.9, is cut to 2 and stored as 0.5; a
  // weight of 0.65 becomes 3.1 and is stored as 0.75.
  for (int i = 0; i < n; ++i) wt[i] = LimitTo(levels, wt[i]);
}

void LeabraLimPrecConSpec::Compute_Weights_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  inherited::Compute_Weights_LeabraCHL(cg, su, net);
  Compute_LimPrecWts(cg, su, net);
}

void LeabraLimPrecConSpec::Compute_Weights_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  inherited::Compute_Weights_CtLeabraXCAL(cg, su, net);
  Compute_LimPrecWts(cg, su, net);
}

void LeabraLimPrecConSpec::Compute_Weights_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  // the base CAL update is the XCAL one: called directly so the rounding runs once
  inherited::Compute_Weights_CtLeabraXCAL(cg, su, net);
  Compute_LimPrecWts(cg, su, net);
}

TA_TYPE_REG(LeabraLimPrecConSpec, LeabraConSpec,
            "Leabra limited precision connection specs: limits weight values to specified level of precision "
            "between 0-1",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
            "EXPAND CAT_Leabra") {
  reg.Member(&LeabraLimPrecConSpec::prec_levels, "prec_levels", "CAT_Learning",
             "number of levels of precision available in the weight values");
  reg.Method(&LeabraLimPrecConSpec::PrecLimitVal, "PrecLimitVal", "CAT_Learning",
             "limit the given value to the spec's levels of precision in [0, 1]", {"val"});
}

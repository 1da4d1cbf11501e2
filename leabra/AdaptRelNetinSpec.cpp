/*
 * Checks relative net input against a target and keeps the sum of the three direction targets
 * current. The sum is refreshed after each edit and only reported on, while the tolerance check
 * reads just its arguments and the two tolerances.
 */
#include "AdaptRelNetinSpec.h"

#include <cmath>

bool AdaptRelNetinSpec::CheckInTolerance(float trg, float val) const {
  // A target of exactly 0.25 takes tol_sm, so with the defaults the allowed distance drops from
  // 0.05 there to about 0.0125 just above it.
  const float tol = trg > 0.25f ? tol_lg : tol_sm;
  // The band scales with the target and includes its edges: by default 0.85 accepts roughly 0.8075
  // to 0.8925, and 0.15 roughly 0.12 to 0.18. A target of 0 accepts only exactly 0.
  return std::fabs(trg - val) <= tol * trg;
}

void AdaptRelNetinSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  trg_sum = trg_fm_output + trg_fm_input + trg_lateral;
  // The 0.01 margin absorbs float rounding. Targets are not rescaled: lowering trg_fm_input from
  // 0.85 to 0.8 gives a sum of 0.95 and a warning, and the values stay as entered.
  TestWarning(std::fabs(trg_sum - 1.0f) > 0.01f, "UAE", "target values do not sum to 1");
}

TA_TYPE_REG(AdaptRelNetinSpec, SpecMemberBase,
            "parameters to adapt the relative netinput strength of different projections (to be used at "
            "epoch-level in AdaptRelNetin call, after AvgAbsRelNetin vals on projection have been computed)",
            "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Member(&AdaptRelNetinSpec::on, "on", "", "whether to adapt relative netinput values for this connection");
  reg.Member(&AdaptRelNetinSpec::trg_fm_input, "trg_fm_input", "CONDSHOW_ON_on MIN_0 MAX_1",
             "target relative netinput for fm_input projections (set by Compute_TrgRelNetin fun): all such "
             "projections should sum to this amount (divide equally among them) -- this plus fm_output and "
             "lateral should sum to 1");
  reg.Member(&AdaptRelNetinSpec::trg_fm_output, "trg_fm_output", "CONDSHOW_ON_on MIN_0 MAX_1",
             "target relative netinput for fm_output projections: all such projections should sum to this amount");
  reg.Member(&AdaptRelNetinSpec::trg_lateral, "trg_lateral", "CONDSHOW_ON_on MIN_0 MAX_1",
             "target relative netinput for lateral projections: all such projections should sum to this amount");
  reg.Member(&AdaptRelNetinSpec::trg_sum, "trg_sum", "CONDSHOW_ON_on READ_ONLY SHOW",
             "sum of trg values -- should be 1!");
  reg.Member(&AdaptRelNetinSpec::tol_lg, "tol_lg", "CONDSHOW_ON_on DEF_0.05 MIN_0 MAX_1",
             "tolerance from target value (as a proportion of target value) on large numbers (>.25)");
  reg.Member(&AdaptRelNetinSpec::tol_sm, "tol_sm", "CONDSHOW_ON_on DEF_0.2 MIN_0 MAX_1",
             "tolerance from target value (as a proportion of target value) on small numbers (<.25)");
  reg.Member(&AdaptRelNetinSpec::rel_lrate, "rel_lrate", "CONDSHOW_ON_on DEF_0.2 MIN_0 MAX_1",
             "learning rate for adapting the wt_scale.rel parameters for all projections");
  reg.Method(&AdaptRelNetinSpec::CheckInTolerance, "CheckInTolerance", "", "check if value is inside the tolerance from trg",
             {"trg", "val"});
}

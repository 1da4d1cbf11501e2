/*
 * Publishes the four sending and learning thresholds to the type registry with their help texts.
 * The DEF_ tags state the same numbers that Defaults_init assigns in the header, so a changed
 * default has to be edited in both places.
 */
#include "OptThreshSpec.h"

TA_TYPE_REG(OptThreshSpec, SpecMemberBase, "optimization thresholds for faster processing",
            "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Member(&OptThreshSpec::send, "send", "DEF_0.1",
             "don't send activation when act <= send -- greatly speeds processing");
  reg.Member(&OptThreshSpec::delta, "delta", "DEF_0.005",
             "don't send activation changes until they exceed this threshold: only for when "
             "LeabraNetwork::send_delta is on!");
  reg.Member(&OptThreshSpec::phase_dif, "phase_dif", "DEF_0",
             "don't learn when +/- phase difference ratio (- / +) < phase_dif (.8 when used, but off by default)");
  // Both phases must be below the value: at .01, a sender at .005 in one phase and .3 in the other
  // still learns.
  reg.Member(&OptThreshSpec::xcal_lrn, "xcal_lrn", "DEF_0.01",
             "xcal learning threshold -- don't learn when sending unit activation is below this value in both "
             "phases -- due to the nature of the learning function being 0 when the sr coproduct is 0, it "
             "should not affect learning in any substantial way");
}

/*
 * Keeps the two derived cycle counts of a trial in step with the three phase lengths and registers
 * the fields for editing. The user sets the lengths; the sums are refreshed in the update that
 * follows an edit, so code that assigns a length directly must run that update before reading
 * them.
 */
#include "CtTrialTiming.h"

// The sums are formed whether or not use is set. Initialize writes them as the literals 71 and 70,
// so a changed default length needs those changed too.
void CtTrialTiming::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  total_cycles = minus + plus + inhib;
  // With 50 minus and 20 plus cycles this is 70, the first inhibitory cycle when counting from 0.
  inhib_start = minus + plus;
}

TA_TYPE_REG(CtTrialTiming, taOBase, "timing parameters for a single stimulus input trial of ct learning algorithm",
            "INLINE CAT_Leabra") {
  reg.Member(&CtTrialTiming::use, "use", "", "use these timings for the continuous-time learning rules");
  reg.Member(&CtTrialTiming::minus, "minus", "DEF_50:200 CONDSHOW_ON_use",
             "number of cycles to run in the minus phase with only inputs and no targets (used by CtLeabraSettle "
             "program), sets cycle_max -- can be 0");
  reg.Member(&CtTrialTiming::plus, "plus", "DEF_20:200 CONDSHOW_ON_use",
             "number of cycles to run in the plus phase with input and target activations (used by "
             "CtLeabraSettle program), sets cycle_max -- must be > 0");
  reg.Member(&CtTrialTiming::inhib, "inhib", "DEF_0;1 CONDSHOW_ON_use",
             "number of cycles to run in the final inhibitory phase -- only relevant for MINUS_PLUS_NOTHING");
  reg.Member(&CtTrialTiming::n_avg_only_epcs, "n_avg_only_epcs", "DEF_0 CONDSHOW_ON_use",
             "number of epochs during which time only ravg values are accumulated, and no learning occurs");
  reg.Member(&CtTrialTiming::total_cycles, "total_cycles", "READ_ONLY",
             "computed: minus + plus + inhib: total number of cycles per trial");
  reg.Member(&CtTrialTiming::inhib_start, "inhib_start", "READ_ONLY",
             "computed: minus + plus: time to start inhibitory phase");
}

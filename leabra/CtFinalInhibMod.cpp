/*
 * Computes a linear ramp of extra inhibition over cycles and registers its parameters. The
 * amplitude comes in as an argument; the ramp does not read inhib_i itself.
 */
#include "CtFinalInhibMod.h"

float CtFinalInhibMod::GetInhibMod(int inh_cyc, float ii) const {
  if (inh_cyc < start) return 0.0f;
  if (inh_cyc >= end) return ii;
  // Reaching this line implies start <= inh_cyc < end, so the divisor is positive even if the
  // fields are set equal or reversed. With start 20, end 25 and ii 0.5, cycle 22 gives 2/5 * 0.5 =
  // 0.2.
  return ((float)(inh_cyc - start) / (float)(end - start)) * ii;
}

TA_TYPE_REG(CtFinalInhibMod, taOBase,
            "extra inhibition to apply at end of stimulus processing during inhib phase, to clear out existing "
            "pattern",
            "INLINE CAT_Leabra") {
  reg.Member(&CtFinalInhibMod::start, "start", "",
             "number of cycles into inhib phase for inhibition ramp to start");
  reg.Member(&CtFinalInhibMod::end, "end", "",
             "number of cycles into inhib phase for inhibition ramp to end -- remains at full inhibition level "
             "from end to end of inhib phase");
  reg.Member(&CtFinalInhibMod::inhib_i, "inhib_i", "",
             "maximum extra inhibition as proportion of computed kwta value to add during final inhib phase");
  reg.Method(&CtFinalInhibMod::GetInhibMod, "GetInhibMod", "",
             "inhibitory modulation at inh_cyc cycles into the inhibitory phase with amplitude ii", {"inh_cyc", "ii"});
}

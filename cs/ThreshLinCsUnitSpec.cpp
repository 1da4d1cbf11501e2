/*
 * Averages net input over cycles and passes on only the part above the threshold.
 */
#include "ThreshLinCsUnitSpec.h"

#include "CsUnit.h"

void ThreshLinCsUnitSpec::Initialize() {
  threshold = 0.0f;
  act_range.Set(-1.0e20f, 1.0e20f);
}

void ThreshLinCsUnitSpec::InitLinks() {
  inherited::InitLinks();
  SetUnique("act_range", true);
}

void ThreshLinCsUnitSpec::Compute_Act_impl(CsUnit* u, int cycle, int phase) {
  u->da = u->net - u->prv_net;
  u->net = u->prv_net + step * u->da;
  u->prv_net = u->net;
  // With threshold 0.5, an averaged net of 0.8 gives 0.3, while 0.5 exactly gives 0. Noise is
  // added afterwards, so a unit below threshold can still vary.
  const double a = u->net > threshold ? (double)u->net - threshold : 0.0;
  u->act = (float)(a + NoiseTerm(cycle));
}

TA_TYPE_REG(ThreshLinCsUnitSpec, CsUnitSpec,
            "threshold-linear version of Cs units with time-averaging on the net inputs", "EXT_spec CAT_Cs") {
  reg.Member(&ThreshLinCsUnitSpec::threshold, "threshold", "", "threshold below which the unit is off");
}

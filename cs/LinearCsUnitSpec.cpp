/*
 * Averages net input over cycles and uses the average as activation.
 */
#include "LinearCsUnitSpec.h"

#include "CsUnit.h"

void LinearCsUnitSpec::Initialize() { act_range.Set(-1.0e20f, 1.0e20f); }

void LinearCsUnitSpec::InitLinks() {
  inherited::InitLinks();
  SetUnique("act_range", true);
}

void LinearCsUnitSpec::Compute_Act_impl(CsUnit* u, int cycle, int phase) {
  u->da = u->net - u->prv_net;
  // With step 0.05, a stored net of 0 and a new net of 2 give 0.1, which the next cycle starts
  // from.
  u->net = u->prv_net + step * u->da;
  u->prv_net = u->net;
  u->act = (float)((double)u->net + NoiseTerm(cycle));
}

TA_TYPE_REG(LinearCsUnitSpec, CsUnitSpec, "linear version of Cs units with time-averaging on the net inputs",
            "EXT_spec CAT_Cs") {}

/*
 * Moves activation by a push from net input and a steady pull towards rest.
 */
#include "IACUnitSpec.h"

#include <cmath>

#include "CsUnit.h"

void IACUnitSpec::Initialize() {
  rest = 0.0f;
  decay = 0.2f;
  step = 0.1f;
  sqrt_step = std::sqrt(step);
  gain = 5.0f;
}

void IACUnitSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Keeps gain the inverse of decay, as 0.2 gives 5; a decay of 0 leaves the previous gain.
  if (decay != 0.0f) gain = 1.0f / decay;
}

void IACUnitSpec::Compute_Act_impl(CsUnit* u, int cycle, int phase) {
  // With max 1, act 0.5, net 2, rest 0 and decay 0.2, da is 1 - 0.1 = 0.9.
  if (u->net > 0.0f) u->da = (act_range.max - u->act) * u->net - (u->act - rest) * decay;
  else u->da = (u->act - act_range.min) * u->net - (u->act - rest) * decay;
  u->act = (float)((double)u->act + (double)step * u->da + NoiseTerm(cycle));
}

TA_TYPE_REG(IACUnitSpec, CsUnitSpec, "Interactive-Activation & Competition activation function (IAC)",
            "EXT_spec CAT_Cs") {
  reg.Member(&IACUnitSpec::rest, "rest", "", "rest level of activation");
  reg.Member(&IACUnitSpec::decay, "decay", "",
             "decay rate (1/gain) (continuous decay -- not between phases or trials, which is state_decay)");
}

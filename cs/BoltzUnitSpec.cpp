#include "BoltzUnitSpec.h"

#include <cmath>

#include "CsUnit.h"
#include "MTRnd.h"

void BoltzUnitSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // a zero temperature has no gain; leave the last one rather than store infinity
  if (temp != 0.0f) gain = 1.0f / temp;
}

void BoltzUnitSpec::Compute_Act_impl(CsUnit* u, int cycle, int phase) {
  const double t = (double)NoiseMult(cycle) * temp;
  // an annealing schedule that reaches 0 is the zero-temperature limit: on for a positive net,
  // off for a negative one, even odds at 0 (where -net / t would be 0 / 0)
  const double p = t > 0.0 ? 1.0 / (1.0 + std::exp(-(double)u->net / t)) : u->net > 0.0f ? 1.0 : u->net < 0.0f ? 0.0 : 0.5;
  MTRnd* rnd = MTRnd::GetRnd(-1);
  const double r = rnd ? rnd->genrand_res53() : 0.0;
  const float new_act = p > r ? act_range.max : act_range.min;
  u->da = new_act - u->act;
  u->act = new_act;
}

TA_TYPE_REG(BoltzUnitSpec, CsUnitSpec, "Boltzmann-machine activation function (binary, probabalistic)",
            "EXT_spec CAT_Cs") {
  reg.Member(&BoltzUnitSpec::temp, "temp", "", "temperature (1/gain)");
}

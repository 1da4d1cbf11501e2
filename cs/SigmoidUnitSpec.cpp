/*
 * Squashes net input into act_range, smoothing either before or after the logistic function.
 */
#include "SigmoidUnitSpec.h"

#include <cmath>

#include "CsUnit.h"

void SigmoidUnitSpec::Initialize() {
  time_avg = NET_INPUT;
  step = 0.2f;
  sqrt_step = std::sqrt(step);
}

void SigmoidUnitSpec::Compute_Act_impl(CsUnit* u, int cycle, int phase) {
  const float g = GainMult(cycle) * gain;
  if (time_avg == NET_INPUT) {
    u->da = u->net - u->prv_net;
    u->net = u->prv_net + step * u->da;
    u->prv_net = u->net;
    // Act follows the averaged net directly, so its own earlier value plays no part; a net of 0
    // gives the middle of the range.
    const double a = act_range.min + act_range.range / (1.0 + std::exp(-(double)g * u->net));
    u->act = (float)(a + NoiseTerm(cycle));
  } else {
    // Here da is the distance to the logistic value: from act 0 towards 0.76, a step of 0.2 gives
    // about 0.15.
    u->da = act_range.min + act_range.range / (1.0f + std::exp(-g * u->net)) - u->act;
    u->act = (float)((double)u->act + (double)step * u->da + NoiseTerm(cycle));
  }
}

TA_TYPE_REG(SigmoidUnitSpec, CsUnitSpec, "Sigmoid (logistic) activation function (float-valued within range)",
            "EXT_spec CAT_Cs") {
  reg.Enum<SigmoidUnitSpec::TimeAvgType>("TimeAvgType", {{"ACTIVATION", 0, "time-average the activations"},
                                                         {"NET_INPUT", 1, "time-average the net inputs"}});
  reg.Member(&SigmoidUnitSpec::time_avg, "time_avg", "", "type of time-averaging to perform");
}

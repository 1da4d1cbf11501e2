/*
 * Adds noise to the output of recurrent units under either kind of time averaging. The noise
 * factor sqrt_dt is derived from dt and refreshed on each edit.
 */
#include "NoisyRBpUnitSpec.h"

#include <cmath>

#include "RBpUnit.h"

void NoisyRBpUnitSpec::Initialize() {
  noise.type = Random::GAUSSIAN;
  noise.var = 0.1;
  sqrt_dt = std::sqrt(dt);
}

void NoisyRBpUnitSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  sqrt_dt = std::sqrt(dt);
}

void NoisyRBpUnitSpec::Compute_Act_impl(RBpUnit* u, BpNetwork* net, int thread_no) {
  const float n = (float)noise.Gen(-1);
  if (time_avg == NET_INPUT) {
    // The change must be taken before net is overwritten: with prv_net 1, net 2 and dt 0.2, da is
    // 1 and net becomes 1.2.
    u->da = u->net - u->prv_net;
    u->net = u->prv_net + dt * u->da;
    u->act = u->act_raw = act_range.min + act_range.range * SigmoidSpec::Clip(sig.Eval(u->net) + n * sqrt_dt);
  } else {
    // Noise is part of the value being averaged, so only a dt share of it reaches act in this
    // step.
    const float a = act_range.min + act_range.range * SigmoidSpec::Clip(sig.Eval(u->net) + n * sqrt_dt);
    u->act_raw = a;
    u->da = a - u->prv_act;
    u->act = u->prv_act + dt * u->da;
  }
}

TA_TYPE_REG(NoisyRBpUnitSpec, RBpUnitSpec, "RBp with noisy output signal (act plus noise)", "EXT_spec CAT_Bp") {
  reg.Member(&NoisyRBpUnitSpec::noise, "noise", "", "what kind of noise to add to activations");
  reg.Member(&NoisyRBpUnitSpec::sqrt_dt, "sqrt_dt", "HIDDEN", "square-root of dt for noise");
}

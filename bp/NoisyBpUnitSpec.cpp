/*
 * Adds one random draw per call to the activation, for input units as well as for computed ones.
 */
#include "NoisyBpUnitSpec.h"

#include "BpNetwork.h"
#include "BpSendCons.h"
#include "BpUnit.h"

void NoisyBpUnitSpec::Initialize() {
  noise.type = Random::GAUSSIAN;
  noise.var = 0.1;
}

void NoisyBpUnitSpec::Compute_Act(Unit* u, Network* net, int thread_no) {
  const float n = (float)noise.Gen(-1);
  if (u->HasExtFlag(Unit::EXT)) {
    // Here noise is in activation units, since it is added directly to the input.
    u->act = act_range.Clip(u->ext + n);
    return;
  }
  // Noise joins before scaling, so a range of 2 doubles its effect.
  u->act = act_range.min + act_range.range * SigmoidSpec::Clip(sig.Eval(u->net) + n);
}

TA_TYPE_REG(NoisyBpUnitSpec, BpUnitSpec, " Bp with noisy output signal (act plus noise)", "EXT_spec CAT_Bp") {
  reg.Member(&NoisyBpUnitSpec::noise, "noise", "", "what kind of noise to add to activations");
  reg.Method(&NoisyBpUnitSpec::Compute_Act, "Compute_Act", "CAT_Activation",
             "compute the activation value of the unit: what it sends to other units", {"u", "net", "thread_no"}, {"-1"});
}

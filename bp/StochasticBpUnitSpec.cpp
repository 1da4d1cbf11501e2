/*
 * Makes a unit binary by comparing its sigmoid value with a random draw; units with external input
 * take that input unchanged.
 */
#include "StochasticBpUnitSpec.h"

#include "BpNetwork.h"
#include "BpSendCons.h"
#include "BpUnit.h"
#include "MTRnd.h"

void StochasticBpUnitSpec::Compute_Act(Unit* u, Network* net, int thread_no) {
  if (u->HasExtFlag(Unit::EXT)) {
    u->act = u->ext;
    return;
  }
  MTRnd* rnd = MTRnd::GetRnd(-1);
  const float r = rnd ? (float)rnd->genrand_res53() : 0.0f;
  // A sigmoid value of 0.8 fires for about 80% of draws from [0, 1). Without a generator r is 0.
  u->act = sig.Eval(u->net) > r ? act_range.min + act_range.range : act_range.min;
}

TA_TYPE_REG(StochasticBpUnitSpec, BpUnitSpec, " Bp with a binary stochastic activation function", "EXT_spec CAT_Bp") {
  reg.Method(&StochasticBpUnitSpec::Compute_Act, "Compute_Act", "CAT_Activation",
             "compute the activation value of the unit: what it sends to other units", {"u", "net", "thread_no"}, {"-1"});
}

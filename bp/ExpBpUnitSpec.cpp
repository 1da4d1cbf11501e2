/*
 * Computes an exponential activation and its error derivative, which reads the stored act and so
 * follows Compute_Act.
 */
#include "ExpBpUnitSpec.h"

#include <cmath>

#include "BpNetwork.h"
#include "BpSendCons.h"
#include "BpUnit.h"

void ExpBpUnitSpec::Compute_Act(Unit* u, Network* net, int thread_no) {
  float x = sig.gain * u->net;
  // The limit keeps the result finite: exp(50) is about 5e21, while a float overflows for
  // exponents near 89.
  if (x < -50.0f) x = -50.0f;
  else if (x > 50.0f) x = 50.0f;
  u->act = std::exp(x);
}

void ExpBpUnitSpec::Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no) {
  // The derivative of exp(gain * net) is gain times the activation itself.
  u->dEdNet = sig.gain * u->dEdA * u->act;
}

TA_TYPE_REG(ExpBpUnitSpec, BpUnitSpec, " exponential units in Bp: simple exponent of net input", "EXT_spec CAT_Bp") {
  reg.Method(&ExpBpUnitSpec::Compute_Act, "Compute_Act", "CAT_Activation",
             "compute the activation value of the unit: what it sends to other units", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&ExpBpUnitSpec::Compute_dEdNet, "Compute_dEdNet", "CAT_Learning",
             "compute derivative of error wrt net input", {"u", "net", "thread_no"}, {"-1"});
}

/*
 * Computes a soft-max output as the activation of one exponential unit divided by that of a
 * summing unit. Both senders must already have their activations for this pass, since the quotient
 * is formed directly from them. The weights play no part, and the error derivative goes through
 * unchanged.
 */
#include "SoftMaxBpUnitSpec.h"

#include <cfloat>

#include "BpNetwork.h"
#include "BpSendCons.h"
#include "BpUnit.h"
#include "Network.h"
#include "taMisc.h"

void SoftMaxBpUnitSpec::Compute_Act(Unit* u, Network* net, int thread_no) {
  if (u->recv.size < 2 || u->recv.FastEl(0)->size < 1 || u->recv.FastEl(1)->size < 1 || !net) {
    taMisc::Error("*** SoftMaxBpUnitSpec: expecting one one-to-one projection from",
                  "exponential units (in first projection) and from linear sum unit (in second), did not find these.");
    return;
  }
  // Just the first connection of each of the two projections is read. Example: activations of 2
  // and 8 give 0.25.
  Unit* exp_u = u->recv.FastEl(0)->Un(0, net);
  Unit* sum_u = u->recv.FastEl(1)->Un(0, net);
  if (!exp_u || !sum_u) return;
  // a zero or broken sum would give inf or NaN, which the floor below would not catch
  float r = sum_u->act > 0.0f ? exp_u->act / sum_u->act : FLT_MIN;
  // The negated comparison also catches NaN, for which >= is false. Together with the upper limit
  // this keeps act positive and finite.
  if (!(r >= FLT_MIN)) r = FLT_MIN;
  if (r > FLT_MAX) r = FLT_MAX;
  u->act = r;
}

// The unit is treated as having slope 1, so no derivative of the division enters the backward
// pass.
void SoftMaxBpUnitSpec::Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no) { u->dEdNet = u->dEdA; }

TA_TYPE_REG(SoftMaxBpUnitSpec, BpUnitSpec,
            " SoftMax Units: first one-to-one prjn is from corresp exponential unit, second prjn is from single "
            "summing linear unit, this then divides two",
            "EXT_spec CAT_Bp") {
  reg.Method(&SoftMaxBpUnitSpec::Compute_Netin, "Compute_Netin", "CAT_Activation",
             "compute net input: activations times weights (receiver based) do nothing", {"u", "net", "thread_no"},
             {"-1"});
  reg.Method(&SoftMaxBpUnitSpec::Compute_Act, "Compute_Act", "CAT_Activation",
             "compute the activation value of the unit: what it sends to other units", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&SoftMaxBpUnitSpec::Compute_dWt, "Compute_dWt", "CAT_Learning", "compute the weight change on all the receiving cons",
             {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&SoftMaxBpUnitSpec::Compute_Weights, "Compute_Weights", "CAT_Learning",
             "update weights from deltas on all the receiving connections", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&SoftMaxBpUnitSpec::Compute_dEdNet, "Compute_dEdNet", "CAT_Learning",
             "compute derivative of error wrt net input", {"u", "net", "thread_no"}, {"-1"});
}

/*
 * Turns a distance into a Gaussian activation and passes error back through it. Compute_Netin sums
 * the distances, Compute_Act applies the Gaussian, and Compute_dEdNet reuses the stored act, so
 * they run in that order. The two constants are derived from var on each edit.
 */
#include "RBFBpUnitSpec.h"

#include <cmath>

#include "BpNetwork.h"
#include "BpSendCons.h"
#include "BpUnit.h"
#include "Projection.h"
#include "RecvCons.h"

void RBFBpUnitSpec::Initialize() {
  var = 1.0f;
  // These two values are what UpdateAfterEdit_impl derives for var 1.
  norm_const = 1.0f / std::sqrt((float)(2.0 * 3.14159265358979323846));
  denom_const = 0.5f;
}

void RBFBpUnitSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // With var 4, norm_const is about 0.199 and denom_const is 0.125.
  norm_const = 1.0f / std::sqrt((float)((double)var * 2.0 * 3.14159265358979323846));
  denom_const = 0.5f / var;
}

void RBFBpUnitSpec::Compute_Netin(Unit* u, Network* net, int thread_no) {
  // Input units take their activation from ext, so their net stays untouched.
  if (u->HasExtFlag(Unit::EXT)) return;
  u->net = 0.0f;
  for (RecvCons* cg : u->recv) {
    if (cg->size == 0 || !cg->prjn || cg->prjn->FromLesioned() || !cg->GetConSpec()) continue;
    u->net += cg->GetConSpec()->Compute_Dist(cg, u, net);
  }
  // The bias adds to the distance, so a positive one lowers the activation.
  if (u->bias.size > 0 && u->bias.OwnCons()) u->net += u->bias.OwnCn(0, BaseCons::WT);
}

void RBFBpUnitSpec::Compute_Act(Unit* u, Network* net, int thread_no) {
  if (u->HasExtFlag(Unit::EXT)) {
    u->act = u->ext;
    return;
  }
  // The net input is already squared: with var 1 and net 2, act is 0.399 * exp(-1), about 0.147.
  u->act = norm_const * std::exp(-denom_const * u->net);
}

void RBFBpUnitSpec::Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no) {
  // The slope is -denom_const * act, about -0.073 in that example: a greater distance means less
  // activation.
  u->dEdNet = -u->dEdA * u->act * denom_const;
}

TA_TYPE_REG(RBFBpUnitSpec, BpUnitSpec, " Radial basis function (Gaussian) function units in Bp", "EXT_spec CAT_Bp") {
  reg.Member(&RBFBpUnitSpec::var, "var", "", "variance of Gaussian");
  reg.Member(&RBFBpUnitSpec::norm_const, "norm_const", "HIDDEN", "normalization const for Gaussian");
  reg.Member(&RBFBpUnitSpec::denom_const, "denom_const", "HIDDEN", "denominator const for Gaussian");
  reg.Method(&RBFBpUnitSpec::Compute_Netin, "Compute_Netin", "CAT_Activation",
             "compute net input: activations times weights (receiver based)", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&RBFBpUnitSpec::Compute_Act, "Compute_Act", "CAT_Activation",
             "compute the activation value of the unit: what it sends to other units", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&RBFBpUnitSpec::Compute_dEdNet, "Compute_dEdNet", "CAT_Learning",
             "compute derivative of error wrt net input", {"u", "net", "thread_no"}, {"-1"});
}

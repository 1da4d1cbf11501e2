/*
 * Gives units a response that peaks at 1 when the net input equals mean and falls off on both
 * sides. Compute_Act stores the activation and Compute_dEdNet reuses it for the slope, so it must
 * run first. Both read std_dev_r, which follows std_dev only through UpdateAfterEdit_impl.
 */
#include "BumpBpUnitSpec.h"

#include <cmath>

#include "BpNetwork.h"
#include "BpSendCons.h"
#include "BpUnit.h"

void BumpBpUnitSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  std_dev_r = 1.0f / std_dev;
}

void BumpBpUnitSpec::Compute_Act(Unit* u, Network* net, int thread_no) {
  if (u->HasExtFlag(Unit::EXT)) {
    u->act = u->ext;
    return;
  }
  // The exponent has no factor of one half: with mean 1, std_dev 2 and net 3, z is 1 and act is
  // exp(-1), about 0.368.
  const float z = (u->net - mean) * std_dev_r;
  u->act = std::exp(-z * z);
}

// the exact derivative of exp(-((net - mean) / sd)^2) carries sd^-2
void BumpBpUnitSpec::Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no) {
  // Above the mean the slope is negative. In the same example it is 0.368 * -2 * 2 * 0.25, so
  // dEdNet is about -0.368 * dEdA.
  u->dEdNet = u->dEdA * u->act * -2.0f * (u->net - mean) * std_dev_r * std_dev_r;
}

TA_TYPE_REG(BumpBpUnitSpec, BpUnitSpec, " bump function in Bp: Gaussian of std net input", "EXT_spec CAT_Bp") {
  reg.Member(&BumpBpUnitSpec::mean, "mean", "", "mean of Gaussian");
  reg.Member(&BumpBpUnitSpec::std_dev, "std_dev", "", "std deviation of Gaussian");
  reg.Member(&BumpBpUnitSpec::std_dev_r, "std_dev_r", "HIDDEN", "reciprocal of std_dev");
  reg.Method(&BumpBpUnitSpec::Compute_Act, "Compute_Act", "CAT_Activation",
             "compute the activation value of the unit: what it sends to other units", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&BumpBpUnitSpec::Compute_dEdNet, "Compute_dEdNet", "CAT_Learning",
             "compute derivative of error wrt net input", {"u", "net", "thread_no"}, {"-1"});
}

/*
 * Implements a unit that is silent up to a threshold and linear above it. The forward and backward
 * steps apply the same test to the net input, so error flows just where the unit responds.
 */
#include "ThreshLinBpUnitSpec.h"

#include "BpNetwork.h"
#include "BpSendCons.h"
#include "BpUnit.h"
#include "taMisc.h"

void ThreshLinBpUnitSpec::Initialize() {
  threshold = 0.0f;
  // A range this wide leaves ordinary activations unclipped.
  act_range.Set(-1e20f, 1e20f);
  SetUnique("act_range", true);
}

void ThreshLinBpUnitSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (err_fun == Bp_CrossEnt_Error) {
    taMisc::Error("ThreshLinBpUnitSpec: Cross entropy error is incompatible with Linear Units!  I switched to Squared_Error for you.");
    // Marked as this spec's own setting so that a parent spec's value does not replace the
    // correction.
    SetUnique("err_fun", true);
    err_fun = Bp_Squared_Error;
  }
}

void ThreshLinBpUnitSpec::Compute_Act(Unit* u, Network* net, int thread_no) {
  if (u->HasExtFlag(Unit::EXT)) {
    u->act = act_range.Clip(u->ext);
    return;
  }
  // Example: with threshold 0.5, a net input of 2 gives 1.5, and one of exactly 0.5 gives 0.
  const float x = u->net > threshold ? u->net - threshold : 0.0f;
  u->act = act_range.Clip(x);
}

void ThreshLinBpUnitSpec::Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no) {
  u->dEdNet = u->net > threshold ? u->dEdA : 0.0f;
}

TA_TYPE_REG(ThreshLinBpUnitSpec, BpUnitSpec, " thresholded linear unit in Bp", "EXT_spec CAT_Bp") {
  reg.Member(&ThreshLinBpUnitSpec::threshold, "threshold", "", "");
  reg.Method(&ThreshLinBpUnitSpec::Compute_Act, "Compute_Act", "CAT_Activation",
             "compute the activation value of the unit: what it sends to other units", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&ThreshLinBpUnitSpec::Compute_dEdNet, "Compute_dEdNet", "CAT_Learning",
             "compute derivative of error wrt net input", {"u", "net", "thread_no"}, {"-1"});
}

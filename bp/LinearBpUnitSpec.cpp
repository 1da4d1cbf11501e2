/*
 * Passes net input straight to activation and error straight back. The setup code keeps the
 * activation range wide and the error function compatible with unbounded outputs.
 */
#include "LinearBpUnitSpec.h"

#include "BpNetwork.h"
#include "BpSendCons.h"
#include "BpUnit.h"
#include "taMisc.h"

void LinearBpUnitSpec::Initialize() {
  act_range.Set(-1e20f, 1e20f);
  SetUnique("act_range", true);
}

void LinearBpUnitSpec::Defaults_impl() {
  BpUnitSpec::Defaults_impl();
  SetUnique("act_range", true);
  // Set after the base defaults, so that a narrower range from them cannot remain.
  act_range.Set(-1e20f, 1e20f);
}

void LinearBpUnitSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Cross entropy takes logarithms of activations as probabilities, which a linear output can
  // exceed, so each edit checks the choice.
  if (err_fun == Bp_CrossEnt_Error) {
    taMisc::Error("LinearBpUnitSpec: Cross entropy error is incompatible with Linear Units!  I switched to Squared_Error for you.");
    SetUnique("err_fun", true);
    err_fun = Bp_Squared_Error;
  }
}

void LinearBpUnitSpec::Compute_Act(Unit* u, Network* net, int thread_no) {
  // External input passes through the same clipping as net input.
  u->act = act_range.Clip(u->HasExtFlag(Unit::EXT) ? u->ext : u->net);
}

// The slope of the identity is 1; clipping is not reflected here.
void LinearBpUnitSpec::Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no) { u->dEdNet = u->dEdA; }

TA_TYPE_REG(LinearBpUnitSpec, BpUnitSpec, " linear unit in Bp", "EXT_spec CAT_Bp") {
  reg.Method(&LinearBpUnitSpec::Compute_Act, "Compute_Act", "CAT_Activation",
             "compute the activation value of the unit: what it sends to other units", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&LinearBpUnitSpec::Compute_dEdNet, "Compute_dEdNet", "CAT_Learning",
             "compute derivative of error wrt net input", {"u", "net", "thread_no"}, {"-1"});
}

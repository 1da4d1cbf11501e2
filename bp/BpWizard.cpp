/*
 * Loads the standard and test backpropagation programs and turns a network into a simple recurrent
 * one. SRNContext finds or makes its specs and the Context layer by name, gives that layer the
 * shape of Hidden and the place after it, links the two in both directions, then builds and
 * connects. Its results live in the network passed in.
 */
#include "BpWizard.h"

#include "BpContextSpec.h"
#include "Layer.h"
#include "Network.h"
#include "OneToOnePrjnSpec.h"
#include "Program_Group.h"
#include "taMisc.h"

bool BpWizard::StdProgs() { return StdProgs_impl("BpAll_Std") != nullptr; }

bool BpWizard::TestProgs(Program* call_test_from, bool call_in_loop, int call_modulus) {
  return TestProgs_impl("BpAll_Test", call_test_from, call_in_loop, call_modulus) != nullptr;
}

taString BpWizard::RenderWizDoc_network() {
  return inherited::RenderWizDoc_network() +
         "* [[<this>.SRNContext()|SRN Context]] -- configure a network with a simple-recurrent-network (SRN) context layer\n";
}

bool BpWizard::SRNContext(Network* net) {
  if (!net) {
    taMisc::Error("SRNContext: must have basic constructed network first");
    return false;
  }
  BaseSpec* ctxt_prjn = net->FindMakeSpec("CtxtPrjn", OneToOnePrjnSpec::StatTypeDef());
  BaseSpec* ctxt_units = net->FindMakeSpec("CtxtUnits", BpContextSpec::StatTypeDef());
  if (!ctxt_prjn || !ctxt_units) return false;

  Layer* hidden = net->FindLayer("Hidden");
  Layer* context = net->FindMakeLayer("Context");
  if (!context) return false;
  if (!hidden) {
    // a user (or a batch run) must learn why nothing was connected
    taMisc::Error("SRNContext: network", net->name,
                  "has no layer named Hidden -- the Context layer copies the Hidden layer: name the layer to copy Hidden and call SRNContext again");
    // The two specs and the Context layer exist by now and stay in the network; a later call finds
    // them by name.
    return false;
  }

  context->SetUnitSpec(static_cast<UnitSpec*>(ctxt_units));
  // Equal geometry gives each hidden unit one context unit to pair with.
  context->un_geom = hidden->un_geom;
  // the context layer sits just after the layer it copies
  const int hid_idx = net->layers.FindEl_(hidden);
  const int ctx_idx = net->layers.FindEl_(context);
  // Taking Context out from before Hidden shifts Hidden down by one, hence the two targets. With
  // Hidden at 1 and Context at 3, Context moves to 2; with Context at 0 and Hidden at 2, it also
  // moves to 2, as Hidden drops to 1.
  if (hid_idx >= 0 && ctx_idx >= 0 && ctx_idx != hid_idx + 1)
    net->layers.MoveIdx(ctx_idx, ctx_idx > hid_idx ? hid_idx + 1 : hid_idx);

  // The receiving layer is the first argument: Context receives from Hidden one to one, and the
  // return projection names no spec.
  net->FindMakePrjn(context, hidden, static_cast<ProjectionSpec*>(ctxt_prjn));
  net->FindMakePrjn(hidden, context);
  net->Build();
  net->Connect();
  return true;
}

TA_TYPE_REG(BpWizard, Wizard, "backprop-specific wizard for automating construction of simulation objects",
            "BUTROWS_2 EDIT_WIDTH_60 CAT_Wizard CAT_Bp") {
  reg.Method(&BpWizard::StdProgs, "StdProgs", "MENU_BUTTON MENU_ON_Programs CONFIRM", Wizard::kStdProgsDesc);
  reg.Method(&BpWizard::TestProgs, "TestProgs", "MENU_BUTTON MENU_SEP_BEFORE CONFIRM NULL_OK_0", Wizard::kTestProgsDesc,
             {"call_test_from", "call_in_loop", "call_modulus"}, {"", "true", "1"});
  reg.Method(&BpWizard::SRNContext, "SRNContext", "MENU_BUTTON MENU_ON_Network MENU_SEP_BEFORE",
             "configure a simple-recurrent-network context layer in the network", {"net"});
}

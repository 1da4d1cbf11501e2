/*
 * Extends the general wizard so that a standard network learns by competition, and loads the
 * family's programs. StdNetwork lets the base class build the network and then passes it to
 * StdSoSpecs, which replaces plain default specs. The program methods return true when a program
 * came back.
 */
#include "SoWizard.h"

#include "ClConSpec.h"
#include "ClLayerSpec.h"
#include "HebbConSpec.h"
#include "Program_Group.h"
#include "Projection.h"
#include "SoLayer.h"
#include "SoLayerSpec.h"
#include "SoNetwork.h"
#include "StdNetWizDlg.h"

bool SoWizard::StdNetwork() {
  const bool rval = inherited::StdNetwork();
  if (rval && std_net_dlg) {
    // The cast gives null for a network of another type, and the spec step is then skipped. The
    // result of StdSoSpecs does not affect rval.
    if (auto* net = dynamic_cast<SoNetwork*>(std_net_dlg->network.ptr())) StdSoSpecs(net);
  }
  return rval;
}

bool SoWizard::StdSoSpecs(SoNetwork* net) {
  if (TestError_impl(!net, "StdSoSpecs", "needs a network, got null")) return false;
  LayerSpec* cl_lay = nullptr;
  ConSpec* cl_cons = nullptr;
  bool changed = false;
  FOREACH_LEAF(Layer, lay, net->layers) {
    auto* slay = dynamic_cast<SoLayer*>(lay);
    if (!slay || slay->layer_type == Layer::INPUT) continue;
    // a spec chosen by the user (anything but the plain defaults) stays
    SoLayerSpec* ls = slay->spec.SPtr();
    // This compares exact types, so a derived spec such as SoftClLayerSpec counts as chosen, and
    // the layer's projections are then left alone too.
    if (ls && ls->GetTypeDef() != SoLayerSpec::StatTypeDef()) continue;
    // The spec is requested at the first layer that needs it and shared by later ones, so a
    // network with nothing to replace gains no spec.
    if (!cl_lay) cl_lay = static_cast<LayerSpec*>(net->FindMakeSpec("CompetitiveLayer", ClLayerSpec::StatTypeDef()));
    if (!cl_lay || !slay->SetLayerSpec(cl_lay)) continue;
    changed = true;
    for (int i = 0; i < slay->projections.size; ++i) {
      Projection* prjn = slay->projections.FastEl(i);
      ConSpec* cs = prjn->con_spec.SPtr();
      // A projection without a spec passes this test and gets the competitive one as well.
      if (cs && cs->GetTypeDef() != HebbConSpec::StatTypeDef()) continue;
      if (!cl_cons) cl_cons = static_cast<ConSpec*>(net->FindMakeSpec("CompetitiveCons", ClConSpec::StatTypeDef()));
      if (cl_cons) prjn->SetConSpec(cl_cons);
    }
  }
  // Initialising overwrites the present weights, so it is done only if at least one layer received
  // the new spec.
  if (changed) net->Init_Weights();
  return changed;
}

bool SoWizard::StdProgs() { return StdProgs_impl("SoAll_Std") != nullptr; }

bool SoWizard::TestProgs(Program* call_test_from, bool call_in_loop, int call_modulus) {
  return TestProgs_impl("SoAll_Test", call_test_from, call_in_loop, call_modulus) != nullptr;
}

TA_TYPE_REG(SoWizard, Wizard, "self-organizing networks specific wizard for automating construction of simulation objects",
            "BUTROWS_2 EDIT_WIDTH_60 CAT_Wizard CAT_So") {
  reg.Method(&SoWizard::StdProgs, "StdProgs", "MENU_BUTTON MENU_ON_Programs CONFIRM", Wizard::kStdProgsDesc);
  reg.Method(&SoWizard::TestProgs, "TestProgs", "MENU_BUTTON MENU_SEP_BEFORE CONFIRM NULL_OK_0", Wizard::kTestProgsDesc,
             {"call_test_from", "call_in_loop", "call_modulus"}, {"", "true", "1"});
}

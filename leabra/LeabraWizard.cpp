/*
 * Sets up Leabra simulations from the project: a network with its standard specs, fitted input
 * data, and library programs. StdNetwork runs the network dialog and hands the chosen network to
 * StdLeabraSpecs, which builds the spec tree; NewStdNetwork points that same dialog at a fresh
 * network before going through StdNetwork. The dialog object is the state these two share. Data
 * fitting and program loading are passed to the base class. The registration at the end exposes
 * the operations, including the specialised circuits, with their argument names and text defaults.
 */
#include "LeabraWizard.h"

#include "BaseSpec_Group.h"
#include "DataTable.h"
#include "LeabraBiasSpec.h"
#include "LeabraConSpec.h"
#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "ProjectBase.h"
#include "StdNetWizDlg.h"

// Returns what the dialog returned, not whether the specs were made: the results of both
// StdLeabraSpecs calls are dropped. That matters because StdLeabraSpecs can return false on a
// network it has already set up.
bool LeabraWizard::StdNetwork() {
  ProjectBase* proj = GetMyProj();
  if (TestError_impl(!proj, "StdNetwork", "could not find project to make the network in!")) return false;
  // a project without a network gets one with the standard specs before the dialog opens, so
  // cancelling the dialog still leaves a usable network
  if (proj->networks.leaves == 0) {
    Network* net = proj->GetNewNetwork(nullptr);
    // The null test is needed for more than the cast: StdLeabraSpecs given null would make a
    // further network instead of doing nothing.
    if (auto* lnet = dynamic_cast<LeabraNetwork*>(net)) StdLeabraSpecs(lnet);
  }
  // The dialog is made on first use, owned by the wizard and kept, so a later call opens it with
  // the network it last held.
  if (!std_net_dlg) taBase::OwnPointer(&std_net_dlg, new StdNetWizDlg, this);
  // Only an empty choice is filled in, with the project's first network. A network set beforehand,
  // as NewStdNetwork does, therefore survives.
  if (!std_net_dlg->network.ptr()) std_net_dlg->network = proj->networks.Leaf(0);
  const bool rval = std_net_dlg->DoDialog();
  // Read again from the dialog, since the user may have picked another network there. This runs
  // whatever the dialog returned, and a network that is not a LeabraNetwork is skipped.
  if (auto* lnet = dynamic_cast<LeabraNetwork*>(std_net_dlg->network.ptr())) StdLeabraSpecs(lnet);
  return rval;
}

// Returns null in two cases: no LeabraNetwork could be made, which is reported under the caller's
// name, or StdNetwork returned false, for which nothing is reported here. Callers must test the
// result before building on it.
LeabraNetwork* LeabraWizard::NewStdNetwork(const char* fun) {
  auto* proj = dynamic_cast<LeabraProject*>(GetMyProj());
  auto* net = proj ? dynamic_cast<LeabraNetwork*>(proj->GetNewNetwork(nullptr)) : nullptr;
  if (TestError_impl(!net, fun, "network is NULL and could not make a new one -- aborting!")) return nullptr;
  if (!std_net_dlg) taBase::OwnPointer(&std_net_dlg, new StdNetWizDlg, this);
  // Must come before StdNetwork, which keeps a network already set. Without it the dialog would
  // open on the network it last showed, and the layers would go there while this method returned
  // the new, empty one.
  std_net_dlg->network = net;
  if (!StdNetwork()) return nullptr;
  return net;
}

// Can be run again on the same network, since specs are looked up before they are made. A false
// result does not mean nothing changed: once the bias spec sits under a parent, a further run
// still renames and resets the layer specs, then returns false before reaching TopDownCons.
bool LeabraWizard::StdLeabraSpecs(LeabraNetwork* net) {
  if (!net) {
    if (auto* proj = dynamic_cast<LeabraProject*>(GetMyProj()))
      net = dynamic_cast<LeabraNetwork*>(proj->GetNewNetwork(nullptr));
    if (TestError_impl(!net, "StdLayerSpecs", "network is NULL and could not make a new one -- aborting!"))
      return false;
  }
  BaseSpec_Group& specs = net->specs;

  // An existing layer spec is taken over and renamed, whatever it was called, so that its settings
  // are kept; a new one is made only when none is found.
  BaseSpec* hid = specs.FindType(LeabraLayerSpec::StatTypeDef());
  if (hid) hid->SetName("HiddenLayer");
  else hid = net->FindMakeSpec("HiddenLayer", LeabraLayerSpec::StatTypeDef());
  if (!hid) return false;

  auto* io = dynamic_cast<LeabraLayerSpec*>(hid->FindMakeChild("Input_Output", LeabraLayerSpec::StatTypeDef()));
  if (!io) return false;
  // SetUnique marks a member as the child's own, so that it no longer follows the parent spec.
  // Without the two calls the values below would give way to those of HiddenLayer. They are
  // written on each run, so hand edits to these three settings of Input_Output are lost.
  io->SetUnique("inhib", true);
  io->SetUnique("kwta", true);
  io->inhib.type = LeabraInhibSpec::KWTA_INHIB;
  io->inhib.kwta_pt = 0.25f;
  io->kwta.k_from = KWTASpec::USE_PAT_K;
  io->UpdateAfterEdit();
  if (auto* hls = dynamic_cast<LeabraLayerSpec*>(hid)) {
    // Done before the update call, so that the update already sees the zeroed decay.
    NoPhaseDecayForCt(net, hls);
    hls->UpdateAfterEdit();
  }

  // searched through the children too: a bias spec already moved under a parent is found
  if (BaseSpec* bias = specs.FindSpecType(LeabraBiasSpec::StatTypeDef())) {
    // a bias spec already placed under a parent is the user's arrangement: leave the rest
    if (bias->FindParent()) return false;
    // The bias spec is itself a LeabraConSpec by type, so it has to be excluded or the search
    // could offer it as its own parent. When there is no other connection spec, it stays where it
    // is and the method carries on.
    BaseSpec* plain = specs.FindSpecTypeNotMe(LeabraConSpec::StatTypeDef(), bias);
    // never under a spec of its own subtree: that would make the spec tree a cycle
    if (plain && !plain->IsChildOf(bias)) plain->children.Transfer_(bias);
  }

  // the bias spec is a connection spec by type, but no projection's: a plain lookup that
  // returned it would put "TopDownCons" under the bias weights
  BaseSpec* cons = nullptr;
  // Ends at the first match in leaf order, so with several plain connection specs the earliest
  // becomes the parent of TopDownCons.
  for (int i = 0; i < specs.leaves && !cons; ++i) {
    BaseSpec* s = specs.Leaf(i);
    if (s->InheritsFrom(LeabraConSpec::StatTypeDef()) && !s->InheritsFrom(LeabraBiasSpec::StatTypeDef())) cons = s;
  }
  // Having no plain connection spec counts as success: the layer specs are done and there is
  // nothing to hang TopDownCons under.
  if (!cons) return true;
  auto* td = dynamic_cast<LeabraConSpec*>(cons->FindMakeChild("TopDownCons", LeabraConSpec::StatTypeDef()));
  if (!td) return false;
  td->desc =
      "Leabra (particularly the XCAL learning rule) requires top-down connections to be weaker than bottom-up ones -- "
      "this spec achieves that by setting wt_scale.rel = .2 -- set this for any connections coming from higher-level "
      "TARGET layers";
  td->SetUnique("wt_scale", true);
  // Next to a projection whose rel is 1, one using this spec counts a fifth as much. The value
  // holds only because wt_scale was made unique first.
  td->wt_scale.rel = 0.2f;
  td->UpdateAfterEdit();
  return true;
}

// Any rule other than LEABRA_CHL counts as continuous-time, so a value added to learn_rule later
// would also zero the decay. Going back to LEABRA_CHL does not restore the earlier values; they
// must be set by hand.
void LeabraWizard::NoPhaseDecayForCt(LeabraNetwork* net, LeabraLayerSpec* ls) {
  // the continuous-time rules want no decay between phases (the layer check asks for it)
  if (!net || !ls || net->learn_rule == LeabraNetwork::LEABRA_CHL) return;
  ls->decay.phase = 0.0f;
  ls->decay.phase2 = 0.0f;
}

// Both pointers are checked here, with an error naming the operation, so the base call is reached
// only with a network and a table.
bool LeabraWizard::UpdateInputDataFmNet(Network* net, DataTable* data_table) {
  if (TestError_impl(!net || !data_table, "UpdateInputDataFmNet", "must specify both a network and a data table"))
    return false;
  // every layer kind built so far takes its unit geometry, as the base does
  return inherited::UpdateInputDataFmNet(net, data_table);
}

// The library lookup returns a pointer; null becomes false here and in TestProgs.
bool LeabraWizard::StdProgs() { return StdProgs_impl("LeabraAll_Std") != nullptr; }

bool LeabraWizard::TestProgs(Program* call_test_from, bool call_in_loop, int call_modulus) {
  return TestProgs_impl("LeabraAll_Test", call_test_from, call_in_loop, call_modulus) != nullptr;
}

// The base text comes first, then one wiki bullet per circuit, with ":*" lines nested under the
// bullet above. The links hold method names as plain text, so renaming a method means changing its
// link here too; the compiler will not notice.
taString LeabraWizard::RenderWizDoc_network() {
  return inherited::RenderWizDoc_network() +
         "* [[<this>.LeabraTI()|LeabraTI]] -- configure temporal integration specs and self projections for the network\n"
         "* [[<this>.SRNContext()|SRN Context]] -- configure a network with a simple-recurrent-network (SRN) context layer\n"
         "* [[<this>.UnitInhib()|Unit Inhib]] -- configure unit-based inhibition for all layers in the network ('''NOTE: parameters are out of date''')\n"
         "* [[<this>.Hippo()|Hippo]] -- configure a theta-phase hippocampus model\n"
         "* [[<this>.TD()|Temporal Differences (TD)]] -- configure temporal-differences reinforcement-learning layers\n"
         "* [[<this>.PVLV()|PVLV]] -- configure PVLV (primary value, learned value) learning layers\n"
         ":* [[<this>.PVLV_ConnectLayer()|PVLV Connect Layer]] -- connect a layer to (or disconnect it from) the PVLV learning layers\n"
         ":* [[<this>.PVLV_OutToPVe()|PVLV Connect Output to PVe]] -- connect an output layer to (or disconnect it from) the PVe layer\n"
         "* [[<this>.PBWM()|PBWM]] -- configure PVLV and the basal-ganglia gating of prefrontal stripes (PBWM)\n"
         ":* [[<this>.PBWM_Defaults()|PBWM Defaults]] -- reset the PBWM spec parameters to their current defaults\n"
         ":* [[<this>.PBWM_SetNStripes()|PBWM Set N Stripes]] -- set the number of stripes and the units per stripe\n"
         ":* [[<this>.PBWM_Remove()|PBWM Remove]] -- remove the PBWM layer groups and the PBWM specs\n";
}

// The text defaults below repeat the default arguments in the class declaration. The two are not
// tied together, so a change to one must be made in the other, or menu calls and C++ calls will
// differ.
TA_TYPE_REG(LeabraWizard, Wizard, "Leabra-specific wizard for automating construction of simulation objects",
            "BUTROWS_2 EDIT_WIDTH_60 CAT_Wizard CAT_Leabra") {
  reg.Method(&LeabraWizard::StdNetwork, "StdNetwork", "MENU_BUTTON MENU_ON_Network",
             "configure a new or existing standard network through the network dialog, then give it the standard Leabra specs");
  reg.Method(&LeabraWizard::UpdateInputDataFmNet, "UpdateInputDataFmNet", "MENU_BUTTON MENU_SEP_BEFORE",
             "make the input table's columns fit the network's layers, then update the layer writers", {"net", "data_table"});
  reg.Method(&LeabraWizard::StdProgs, "StdProgs", "MENU_BUTTON MENU_ON_Programs CONFIRM", Wizard::kStdProgsDesc);
  reg.Method(&LeabraWizard::TestProgs, "TestProgs", "MENU_BUTTON MENU_SEP_BEFORE CONFIRM NULL_OK_0", Wizard::kTestProgsDesc,
             {"call_test_from", "call_in_loop", "call_modulus"}, {"", "true", "1"});
  reg.Method(&LeabraWizard::StdLeabraSpecs, "StdLeabraSpecs", "MENU_BUTTON MENU_ON_Network MENU_SEP_BEFORE",
             "make the standard Leabra specs: HiddenLayer, its child Input_Output (k-winners-take-all with k from the pattern), and TopDownCons (weaker top-down connections)",
             {"net"});
  reg.Method(&LeabraWizard::LeabraTI, "LeabraTI", "MENU_BUTTON",
             "configure temporal integration specs and self projections for the network", {"net"});
  reg.Method(&LeabraWizard::SRNContext, "SRNContext", "MENU_BUTTON",
             "configure a network with a simple-recurrent-network (SRN) context layer", {"net"});
  // NULL_OK_0 lets the first argument, net, be left empty, and the menu then shows the choice as a
  // new network. It belongs on operations that can make their own network.
  reg.Method(&LeabraWizard::UnitInhib, "UnitInhib", "MENU_BUTTON NULL_OK_0 NULL_TEXT_0_NewNetwork",
             "configure unit-based inhibition for all layers in the network", {"net", "n_inhib_units"}, {"", "10"});
  reg.Method(&LeabraWizard::Hippo, "Hippo", "MENU_BUTTON MENU_SEP_BEFORE NULL_OK_0 NULL_TEXT_0_NewNetwork",
             "configure a theta-phase hippocampus model", {"net", "n_ec_slots"}, {"", "8"});
  reg.Method(&LeabraWizard::TD, "TD", "MENU_BUTTON MENU_SEP_BEFORE NULL_OK_0 NULL_TEXT_0_NewNetwork",
             "configure temporal-differences reinforcement-learning layers", {"net", "bio_labels", "td_mod_all"},
             {"", "false", "false"});
  reg.Method(&LeabraWizard::PVLV, "PVLV", "MENU_BUTTON MENU_SEP_BEFORE NULL_OK_0 NULL_TEXT_0_NewNetwork",
             "configure PVLV (primary value, learned value) learning layers, which give a simulated dopamine signal for "
             "unexpected primary rewards and for unexpected learned (conditioned) reward associations -- da_mod_all: "
             "make this dopamine value modulate all the regular units of the network",
             {"net", "da_mod_all"}, {"", "false"});
  reg.Method(&LeabraWizard::PVLV_Specs, "PVLV_Specs", "", "make the PVLV specs -- they are always made in a spec group called PVLV", {"net"});
  // The digit in PROJ_SCOPE_1 is an argument position counted from zero, here sending_layer, so
  // reordering the parameters means changing it.
  reg.Method(&LeabraWizard::PVLV_ConnectLayer, "PVLV_ConnectLayer", "MENU_BUTTON PROJ_SCOPE_1",
             "make (or with disconnect break) the connections from the sending layer to the PVLV learning layers "
             "(PVr, PVi, LVe, LVi, NV), which should usually all receive from the same sending layers",
             {"net", "sending_layer", "disconnect"}, {"", "", "false"});
  reg.Method(&LeabraWizard::PVLV_OutToPVe, "PVLV_OutToPVe", "MENU_BUTTON PROJ_SCOPE_1",
             "make (or with disconnect break) the connection from an output layer to the PVe layer, which uses that "
             "output together with the RewTarg input to compute reward from performance", {"net", "output_layer", "disconnect"},
             {"", "", "false"});
  // Names and defaults pair up by position: in_stripes gets 0, mnt_stripes and out_stripes 6 each,
  // and prefix, the eighth, PBWM. A parameter inserted in the middle needs an entry at the same
  // place in both lists.
  reg.Method(&LeabraWizard::PBWM, "PBWM", "MENU_BUTTON MENU_SEP_BEFORE NULL_OK_0 NULL_TEXT_0_NewNetwork",
             "configure PVLV and the basal-ganglia gating of prefrontal stripes (PBWM)",
             {"net", "in_stripes", "mnt_stripes", "out_stripes", "one_snr", "topo_prjns", "add_on", "prefix"},
             {"", "0", "6", "6", "false", "false", "false", "PBWM"});
  reg.Method(&LeabraWizard::PBWM_Specs, "PBWM_Specs", "", "make and configure the PBWM specs",
             {"net", "topo_prjns", "prefix", "set_defs"}, {"", "false", "PBWM", "false"});
  reg.Method(&LeabraWizard::PBWM_Defaults, "PBWM_Defaults", "MENU_BUTTON",
             "reset the PBWM spec parameters to their current defaults", {"net", "topo_prjns", "prefix"},
             {"", "false", "PBWM"});
  reg.Method(&LeabraWizard::PBWM_SetNStripes, "PBWM_SetNStripes", "MENU_BUTTON MENU_SEP_BEFORE",
             "set the number of stripes and the units per stripe",
             {"net", "in_stripes", "mnt_stripes", "out_stripes", "one_snr", "n_matrix_units", "n_pfc_units", "prefix"},
             {"", "0", "6", "6", "false", "-1", "-1", "PBWM"});
  reg.Method(&LeabraWizard::PBWM_Remove, "PBWM_Remove", "MENU_BUTTON",
             "remove the PBWM layer groups and the PBWM spec group named by the prefix", {"net", "prefix"}, {"", "PBWM"});
}

/*
 * Makes a standard network, its data tables and its programs in the project that owns the wizard.
 * StdEverything runs the three steps in that order and stops at the first that fails, while
 * StdSetup runs the same chain with the network dialog answering for itself. The dialog object is
 * made when first needed, by either StdSetup or StdNetwork, and then kept, so the network chosen
 * in one call is still there in the next.
 */
#include "Wizard.h"
#include "ProjectBase.h"
#include "taMisc.h"
#include "Network.h"
#include "DataTable.h"
#include "Program.h"
#include "Program_Group.h"
#include "RetinaProc.h"
#include "StdNetWizDlg.h"

// Null means the dialog has not been made yet; StdSetup and StdNetwork both test for it.
void Wizard::Initialize() { std_net_dlg = nullptr; }

void Wizard::Destroy() { taBase::DelPointer(&std_net_dlg); }

void Wizard::InitLinks() { inherited::InitLinks(); }

void Wizard::CutLinks() {
  // the dialog stays until the wizard goes, but lets go of the network it points at
  if (std_net_dlg) std_net_dlg->CutLinks();
  inherited::CutLinks();
}

// Looks up the owner chain, so the result is null while the wizard is not inside a project.
ProjectBase* Wizard::GetMyProj() const { return GetMyOwner<ProjectBase>(); }

// Does nothing without a network or an owning project. With what set to StdData, the undo entry is
// labelled "Wizard::StdData -- actually saves network specifically".
void Wizard::SaveNetUndo(Network* net, const taString& what) {
  if (net && GetMyProj()) net->SaveUndoNet("Wizard::" + what + " -- actually saves network specifically");
}

// Each step relies on the one before: the data tables are laid out from a network, and the
// programs come last. A failure or a cancelled dialog returns false at once, and whatever earlier
// steps made stays in the project.
bool Wizard::StdEverything() {
  ProjectBase* proj = GetMyProj();
  if (!proj) return false;
  if (!StdNetwork()) return false;
  // StdNetwork may have just made this network, so the lookup has to come after it.
  Network* net = proj->networks.SafeEl(0);
  if (!net) return false;
  // Asks for a new input table, with 0 pattern rows and no Group column.
  if (!StdData(net, nullptr, 0, false)) return false;
  return StdProgs();
}

bool Wizard::StdSetup() {
  // Tested before anything is made, so a wizard without standard programs leaves the project
  // untouched.
  if (TestError_impl(!HasStdSetup(), "StdSetup", "this wizard has no standard programs: use a family's project"))
    return false;
  // Made here ahead of StdNetwork so that there is an object to set use_defaults on; StdNetwork
  // then finds it and uses it as it is.
  if (!std_net_dlg) taBase::OwnPointer(&std_net_dlg, new StdNetWizDlg, this);
  std_net_dlg->use_defaults = true;
  const bool ok = StdEverything();
  // The dialog outlives this call, so the flag must be cleared whether or not the set-up worked;
  // otherwise a later StdNetwork would skip both steps without asking. A return added between the
  // two assignments would break this.
  std_net_dlg->use_defaults = false;
  return ok;
}

bool Wizard::StdNetwork() {
  ProjectBase* proj = GetMyProj();
  if (TestError_impl(!proj, "StdNetwork", "could not find project to make the network in!")) return false;
  // Gives an empty project a network of the default type, so that the chooser below has a first
  // one to start on. It stays in the project even if the dialog is then cancelled.
  if (proj->networks.leaves == 0) proj->GetNewNetwork(nullptr);
  // kept between calls, so the dialog remembers its network and settings
  if (!std_net_dlg) taBase::OwnPointer(&std_net_dlg, new StdNetWizDlg, this);
  // the network chooser starts on the project's first network (a choice made in an
  // earlier call stays)
  if (!std_net_dlg->network.ptr()) std_net_dlg->network = proj->networks.Leaf(0);
  return std_net_dlg->DoDialog();
}

const char* const Wizard::kStdProgsDesc =
    "create a standard set of programs for running the algorithm specified by this project";
const char* const Wizard::kTestProgsDesc =
    "create a standard set of testing programs for testing the network -- the call_test_from argument "
    "specifies a training program to call the testing program from (NULL for none), and call_in_loop & "
    "call_modulus specify whether to call in the loop of that program (else at the end), and how "
    "frequently to call it (modulus -- in terms of network.epoch by default -- can change to loop counter "
    "or anything else, and modulus is hard-coded -- could make it a variable instead). Testing versions "
    "of std OutputData tables are made -- test programs use 3rd & 4th tables in data.gp.OuputData for "
    "output by default, so check that!";

TA_TYPE_REG(Wizard, taWizard, "wizard for automating construction of simulation objects",
            "BUTROWS_2 EDIT_WIDTH_60 CAT_Wizard") {
  // Not saved with the wizard, so the dialog's network choice lasts only as long as this object.
  reg.Member(&Wizard::std_net_dlg, "std_net_dlg", "HIDDEN NO_SAVE OWN_POINTER", "std network dialog");
  reg.Method(&Wizard::RenderWizDoc, "RenderWizDoc", "",
             "render the wizard's documentation text, with the paths of this wizard and its project");
  reg.Method(&Wizard::StdEverything, "StdEverything", "MENU_BUTTON MENU_ON_Network MENU_SEP_AFTER",
             "make standard network, data, and programs -- does StdNetwork, StdData, then StdProgs");
  reg.Method(&Wizard::StdNetwork, "StdNetwork", "MENU_BUTTON MENU_ON_Network",
             "make a new standard network, or configure an existing one: number of layers, layer names, sizes, types and connectivity");
  // The number in NULL_OK_1 and NULL_TEXT_1 is an argument position counted from 0, so it refers
  // to net here. Reordering the arguments means changing these numbers, the name list and the
  // default list together.
  reg.Method(&Wizard::RetinaProcNetwork, "RetinaProcNetwork", "MENU_BUTTON NULL_OK_1 NULL_TEXT_1_NewNetwork",
             "configure the input layers of the network to accept the output of the image processing performed by retina_proc (net NULL: a new network)",
             {"retina_proc", "net"}, {"", "NULL"});
  // The defaults are text, one for each argument in order, and ask for the same thing as the call
  // in StdEverything: a new table, 0 rows and no Group column.
  reg.Method(&Wizard::StdData, "StdData", "MENU_BUTTON MENU_ON_Data NULL_OK_1 NULL_TEXT_1_NewDataTable",
             "make standard input and output data tables: input is the data_table (new when NULL), with n_patterns rows and a Group column when group is set; output are monitoring tables",
             {"net", "data_table", "n_patterns", "group"}, {"NULL", "NULL", "0", "false"});
  reg.Method(&Wizard::StdInputData, "StdInputData", "MENU_BUTTON MENU_SEP_BEFORE NULL_OK_1 NULL_TEXT_1_NewDataTable",
             "make standard input data table from the network's input and output layers (new table when data_table is NULL), with n_patterns rows and a Group column when group is set",
             {"net", "data_table", "n_patterns", "group"}, {"NULL", "NULL", "0", "false"});
  reg.Method(&Wizard::StdOutputData, "StdOutputData", "MENU_BUTTON",
             "make the standard set of output data tables (monitoring network performance), empty, under the names the standard programs look for");
  reg.Method(&Wizard::UpdateInputDataFmNet, "UpdateInputDataFmNet", "MENU_BUTTON MENU_SEP_BEFORE",
             "update an existing input data table from the network so it has a column for each input or output layer -- also updates the layer writers",
             {"net", "data_table"});
  reg.Method(&Wizard::UpdateLayerWriters, "UpdateLayerWriters", "MENU_BUTTON",
             "update the configuration of every LayerWriter set up for exactly this network and data table",
             {"net", "data_table"});
  reg.Method(&Wizard::StdProgs, "StdProgs", "MENU_BUTTON MENU_ON_Programs CONFIRM",
             "make the standard programs of the algorithm from the program library");
  // Position 0 is call_test_from, the one argument that may be null, in which case no training
  // program calls the tests. With call_modulus at 1 the tests run each epoch, with 5 every fifth.
  reg.Method(&Wizard::TestProgs, "TestProgs", "MENU_BUTTON MENU_SEP_BEFORE CONFIRM NULL_OK_0",
             "make the standard testing programs; when call_test_from is given it calls the test program (inside its first loop with call_in_loop, every call_modulus epochs)",
             {"call_test_from", "call_in_loop", "call_modulus"}, {"", "true", "1"});
  reg.Method(&Wizard::FixOldProgs, "FixOldProgs", "MENU_BUTTON MENU_ON_Programs MENU_SEP_BEFORE CONFIRM",
             "give programs saved by versions before 5.0.2 the stop-step flags and short names they lack");
}

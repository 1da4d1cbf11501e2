/*
 * Runs a two-step dialog that turns a table of layers into a built network. DoDialog makes both
 * dialogs and the table, fills the table from the chosen network, lets the user edit it and then
 * rebuilds the network from it. Button callbacks change the same members the dialogs are bound to
 * and then refresh the dialog. Non-null dialog and table pointers double as the mark of a running
 * dialog, so they must be released before the next DoDialog can start.
 */
#include "StdNetWizDlg.h"

#include "DataTable.h"
#include "ProjectBase.h"
#include "taGuiDialog.h"
#include "taMisc.h"

// The pointers must start as null, since DoDialog and ReleaseDialogs test them to see whether a
// dialog is running.
void StdNetWizDlg::Initialize() {
  Dlg1 = nullptr;
  Dlg2 = nullptr;
  n_layers = 3;
  net_config = nullptr;
}

void StdNetWizDlg::Destroy() { ReleaseDialogs(); }

void StdNetWizDlg::CutLinks() {
  ReleaseDialogs();
  // Dropped here and not in ReleaseDialogs, which also ends each DoDialog and has to leave the
  // chosen network in place.
  network = nullptr;
  inherited::CutLinks();
}

// Handles a partly filled or empty state, as each pointer is tested by itself; calling it twice
// does no further releasing.
void StdNetWizDlg::ReleaseDialogs() {
  if (Dlg1) taBase::OwnPointer(&Dlg1, (taGuiDialog*)nullptr, this);
  if (Dlg2) taBase::OwnPointer(&Dlg2, (taGuiDialog*)nullptr, this);
  if (net_config) taBase::OwnPointer(&net_config, (DataTable*)nullptr, this);
  n_layers = 3;
}

ProjectBase* StdNetWizDlg::GetMyProj() const { return GetMyOwner<ProjectBase>(); }

// Once the dialogs are made, control falls through to ReleaseDialogs at the end, whether a step is
// cancelled, a check fails or the network is rebuilt. A new early return after that point would
// leave the pointers set and make the next call refuse to start.
bool StdNetWizDlg::DoDialog() {
  // a button callback that reopens the dialog would release the dialogs still posted
  if (TestError(Dlg1 || Dlg2 || net_config, "DoDialog", "the network dialog is already running"))
    return false;

  taBase::OwnPointer(&Dlg1, new taGuiDialog, this);
  taBase::OwnPointer(&Dlg2, new taGuiDialog, this);
  taBase::OwnPointer(&net_config, new DataTable, this);
  net_config->SetName("net_config");
  n_layers = 3;

  const taString path = GetPath();
  bool rval = false;
  Dlg1->Reset();
  Dlg1->prompt = "Network Wizard Step 1 of 2: Select Network and Number of Layers";
  Dlg1->win_title = "Network Wizard Step 1 of 2";
  Dlg1->AddWidget("main");
  Dlg1->AddVBoxLayout("mainv", "", "main");
  Dlg1->AddHBoxLayout("instr", "mainv");
  Dlg1->AddLabel("Instructions", "main", "instr",
                 "label=Please select a network (or make a new one) and enter the number of layers.\n"
                 "You will then be able to configure each layer in the next dialog (press OK to continue).;");
  Dlg1->AddSpace(20, "mainv");
  Dlg1->AddHBoxLayout("netsel", "mainv");
  // The widgets get the addresses of network and n_layers, so a callback can change the member and
  // then call Revert to show it.
  Dlg1->AddObjectPtr(&network, Network::StatTypeDef(), "Network", "main", "netsel",
                     "tooltip=select the network to configure;");
  Dlg1->AddSpace(20, "netsel");
  Dlg1->AddPushButton("NewNetwork", "main", "netsel", "mdlg.NewNetwork()",
                      "label=New Network; tooltip=press this button to create a new network to configure;");
  Dlg1->AddSpace(20, "mainv");
  Dlg1->AddHBoxLayout("nlayers", "mainv");
  Dlg1->AddLabel("nlaylbl", "main", "nlayers", "label=N Layers: ;");
  Dlg1->AddIntField(&n_layers, "n_layers", "main", "nlayers",
                    "tooltip=enter the number of layers to create here\n you will be able to change this later too;");
  Dlg1->AddStretch("nlayers");
  Dlg1->AddPushButton("NLayersFmNetwork", "main", "nlayers", "mdlg.NLayersFmNetwork()",
                      "label=Get N Layers From Network; tooltip=get the number of layers from the existing network;");
  // Comes after the buttons are added, so that the mdlg. prefix in their actions can be tied to
  // this object's path.
  Dlg1->FixAllUrl("mdlg.", path);

  // With use_defaults the left side is already true and the dialog is never posted. A network is
  // needed in both cases; without one the result is false.
  if ((use_defaults || Dlg1->PostDialog(true)) && network.ptr()) {
    Network* net = network.ptr();
    if (!TestError(n_layers < 0, "DoDialog", "the number of layers must not be negative:",
                   taString(n_layers))) {
      // Must be read before the table is written back, as it tells a network the user already
      // shaped from an empty one.
      const bool had_layers = net->layers.leaves > 0;
      net->NetStructToTable(net_config, false);
      // Projections are entered from the receiving side only, through the RecvPrjns column.
      net_config->RemoveCol("SendPrjns");
      // The row count follows n_layers, not the network: with 2 existing layers and n_layers at 4,
      // two rows are added for the user to fill in.
      net_config->EnforceRows(n_layers);
      // Default names, types and sizes go only to a network that had no layers, so existing layer
      // settings aren't overwritten.
      if (!had_layers) NewNetDefaultConfig();
      // without anyone to fill in the step-2 table (the window's standard set-up, a batch
      // script), a new network gets the projections a user would give it: each layer
      // receives from the one before, so the network can learn as made
      if (!had_layers && (use_defaults || !taGuiDialog::CanShow())) {
        // Needs the names set just above. With Input, Hidden and Output, row 1 receives from Input
        // and row 2 from Hidden; row 0 has no layer before it and receives nothing.
        for (int r = 1; r < net_config->rows; ++r)
          net_config->SetValAsString(net_config->GetValAsString("Name", r - 1), "RecvPrjns", r);
      }

      Dlg2->Reset();
      Dlg2->prompt = "Network Wizard Step 2 of 2: Enter Layer Names, Sizes, and Projections (Prjns)";
      Dlg2->win_title = "Network Wizard Step 2 of 2";
      Dlg2->SetSize(900, 600);
      Dlg2->AddWidget("main");
      Dlg2->AddVBoxLayout("mainv", "", "main");
      Dlg2->AddHBoxLayout("instr", "mainv");
      Dlg2->AddLabel("LabelTest", "main", "instr",
                     "label=Enter the names of the network layers, optionally a Group for the layers to live in, "
                     "and the number of units in X, Y dimensions per layer\nand the receiving projections "
                     "(layer names, separated by spaces) to connect from\nHold the mouse over the colum names "
                     "for more detailed information (e.g., for Type options);");
      Dlg2->AddSpace(20, "mainv");
      Dlg2->AddHBoxLayout("dtable", "mainv");
      // Step 2 edits net_config itself, the same table the callbacks change and NetStructFmTable
      // reads.
      Dlg2->AddDataTable(net_config, "NetworkStructure", "main", "dtable", "max_width=850; max_height=500;");
      Dlg2->AddHBoxLayout("buttons", "mainv");
      Dlg2->AddToolButton("AddLayer", "main", "buttons", "mdlg.AddNewLayerRow()",
                          "label=Add New Layer; tooltip=Add a new layer row to layer list (above)\n use context "
                          "menu on selected rows to delete (press Refresh Layer List afterwards);");
      Dlg2->AddSpace(20, "buttons");
      Dlg2->AddToolButton("RefreshList", "main", "buttons", "mdlg.RefreshLayerList()",
                          "label=Refresh Layer List; tooltip=updates the list of layers and their settings (above)\n"
                          " if you used one of the context menu actions to insert or remove layers.\n the display "
                          "updating does not work automatically in this dialog;");
      Dlg2->FixAllUrl("mdlg.", path);

      // the network may have gone while step 2 was up
      if ((use_defaults || Dlg2->PostDialog(true)) && (net = network.ptr())) {
        // The table has to be turned into layers and projections first, since Build and the layer
        // placement work on the resulting structure.
        net->NetStructFmTable(net_config);
        net->Build();
        net->LayerZPos_Unitize();
        net->FindMakeView(nullptr);
        net->UpdateAfterEdit();
        // Selecting and expanding the network in the browser makes sense only with a window, and
        // is queued instead of done inside this call.
        if (taMisc::gui_active) {
          tabMisc::DelayedFunCall_gui(net, "BrowserExpandAll");
          tabMisc::DelayedFunCall_gui(net, "BrowserSelectMe");
        }
        if (GetMyProj()) net->SaveUndoNet("Wizard::StdNetwork after -- actually saves network specifically");
        rval = true;
      }
    }
  }
  // Also reached after a cancel or a failed check; it clears the running mark and puts n_layers
  // back to 3.
  ReleaseDialogs();
  return rval;
}

// When there is no owning project or no network could be made, the earlier choice stays and the
// dialog is just refreshed.
void StdNetWizDlg::NewNetwork() {
  if (ProjectBase* proj = GetMyProj()) {
    if (Network* net = proj->GetNewNetwork()) {
      network = net;
      if (Dlg1) Dlg1->Revert();
      taMisc::Info("New network created:", net->name);
      return;
    }
  }
  if (Dlg1) Dlg1->Revert();
}

void StdNetWizDlg::NLayersFmNetwork() {
  Network* net = network.ptr();
  if (!net) return;
  // Counts the layers in subgroups too, as leaves covers the whole group tree.
  n_layers = net->layers.leaves;
  if (Dlg1) Dlg1->Revert();
  taMisc::Info("Read n_layers from network:", taString(n_layers), " network = ", net->name);
}

// Can be called from a menu as well as from the default set-up, so it checks for the table and the
// row range itself. The 5 by 5 size gives the layer 25 units.
void StdNetWizDlg::ConfigOneLayer(int row, const taString& lay_name, const taString& lay_type) {
  if (TestError(!net_config, "ConfigOneLayer",
                "there is no network configuration table outside the running dialog"))
    return;
  if (TestError(row < 0 || row >= net_config->rows, "ConfigOneLayer", "row", taString(row),
                "is outside the table's", taString(net_config->rows), "rows"))
    return;
  net_config->SetValAsString(lay_name, "Name", row);
  net_config->SetValAsString(lay_type, "Type", row);
  net_config->SetValAsInt(5, "Size_X", row);
  net_config->SetValAsInt(5, "Size_Y", row);
}

// Five rows become Input, Hidden, Hidden_1, Hidden_2 and Output, because the loop runs over rows 2
// and 3 and numbers them r - 1. Three rows skip the loop, two rows give Input and Hidden without
// an Output, and zero rows change nothing.
void StdNetWizDlg::NewNetDefaultConfig() {
  if (TestError(!net_config, "NewNetDefaultConfig",
                "there is no network configuration table outside the running dialog"))
    return;
  const int n = net_config->rows;
  if (n >= 1) ConfigOneLayer(0, "Input", "INPUT");
  if (n >= 2) ConfigOneLayer(1, "Hidden", "HIDDEN");
  if (n >= 3) {
    for (int r = 2; r <= n - 2; ++r) ConfigOneLayer(r, "Hidden_" + taString(r - 1), "HIDDEN");
    ConfigOneLayer(n - 1, "Output", "TARGET");
  }
}

void StdNetWizDlg::AddNewLayerRow() {
  if (TestError(!net_config, "AddNewLayerRow",
                "there is no network configuration table outside the running dialog"))
    return;
  // The new row stays blank for the user to fill in; n_layers isn't raised, as the network is
  // built from the table's rows.
  net_config->AddBlankRow();
  if (Dlg2) Dlg2->Apply();
}

void StdNetWizDlg::RefreshLayerList() {
  if (Dlg2) Dlg2->Apply();
}

TA_TYPE_REG(StdNetWizDlg, taNBase, "dialog for StdNetwork() wizard action", "CAT_Wizard") {
  // The dialogs and the table exist only while DoDialog runs, so they are kept out of saved files.
  reg.Member(&StdNetWizDlg::Dlg1, "Dlg1", "NO_SAVE READ_ONLY OWN_POINTER", "the step-1 dialog");
  reg.Member(&StdNetWizDlg::Dlg2, "Dlg2", "NO_SAVE READ_ONLY OWN_POINTER", "the step-2 dialog");
  reg.Member(&StdNetWizDlg::network, "network", "", "the network to configure");
  reg.Member(&StdNetWizDlg::n_layers, "n_layers", "", "number of layers");
  reg.Member(&StdNetWizDlg::net_config, "net_config", "NO_SAVE READ_ONLY OWN_POINTER",
             "network configuration data table");
  reg.Method(&StdNetWizDlg::DoDialog, "DoDialog", "",
             "select a network and number of layers, then configure its layers and projections");
  // The dialog buttons call these methods by name in text, so renaming one means changing its
  // button string in DoDialog too.
  reg.Method(&StdNetWizDlg::NewNetwork, "NewNetwork", "MENU MENU_ON_Actions", "callback for dialog");
  reg.Method(&StdNetWizDlg::NLayersFmNetwork, "NLayersFmNetwork", "MENU", "callback for dialog");
  reg.Method(&StdNetWizDlg::ConfigOneLayer, "ConfigOneLayer", "MENU", "callback for dialog",
             {"row", "lay_name", "lay_type"});
  reg.Method(&StdNetWizDlg::NewNetDefaultConfig, "NewNetDefaultConfig", "MENU", "callback for dialog");
  reg.Method(&StdNetWizDlg::AddNewLayerRow, "AddNewLayerRow", "MENU", "callback for dialog");
  reg.Method(&StdNetWizDlg::RefreshLayerList, "RefreshLayerList", "MENU", "callback for dialog");
}

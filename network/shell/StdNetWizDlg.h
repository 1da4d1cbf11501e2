#pragma once
// StdNetWizDlg: the two-step dialog behind the wizard's StdNetwork. Step 1 picks the network
// and the number of layers; step 2 edits the network's structure as a table with one row per
// layer (net_config), and confirming it rebuilds and builds the network from the table.
//
// The dialogs, the table and n_layers live only during one DoDialog; the chosen network is
// kept between calls. The button callbacks (NewNetwork ... RefreshLayerList) act on the
// running dialog's table and dialogs and do nothing with them outside a DoDialog.

#include "taNBase.h"
#include "taSmartRef.h"
#include "Network.h"

class taGuiDialog;
class DataTable;
class ProjectBase;

class StdNetWizDlg : public taNBase {
 public:
  taGuiDialog* Dlg1;       // step-1 dialog: made and released by each DoDialog
  taGuiDialog* Dlg2;       // step-2 dialog: made and released by each DoDialog
  NetworkRef network;      // the network to configure; kept between calls
  int n_layers;            // number of layers; 3 at the start and end of every DoDialog
  DataTable* net_config;   // network configuration data table: the layer table of step 2
  // not reflected: DoDialog takes its defaults without showing the two steps (a new
  // project's standard set-up). With it, and whenever no user can see the dialogs (a batch
  // run), a network without layers gets its default layers each receiving from the one before.
  bool use_defaults = false;

  // runs both steps; true when both were confirmed and the network was rebuilt from the table
  virtual bool DoDialog();

  // a new network in the owning project becomes the one to configure
  virtual void NewNetwork();
  // n_layers from the number of layers of network
  virtual void NLayersFmNetwork();
  // names row `row` of the table and gives it type lay_type and a 5 x 5 size
  virtual void ConfigOneLayer(int row, const taString& lay_name, const taString& lay_type);
  // Input, Hidden, Hidden_1 ..., Output over the table's rows
  virtual void NewNetDefaultConfig();
  virtual void AddNewLayerRow();
  virtual void RefreshLayerList();

  // the project that owns this dialog (through its owner chain), or null
  ProjectBase* GetMyProj() const;

  void CutLinks() override;

  TA_BASEFUNS_NOCOPY(StdNetWizDlg, taNBase);
 private:
  // releases both dialogs and the table; n_layers back to 3
  void ReleaseDialogs();
  void Initialize();
  void Destroy();
};

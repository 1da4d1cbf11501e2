#pragma once
// LayerDataEl: maps one column of a data table onto one target of a network: a layer, or
// the network's trial_name or group_name. The mapping is held by name (col_name,
// layer_name); the table, network and chooser pointers are runtime bindings that are
// never saved. col_lookup and layer are one-shot choosers: an edit copies the chosen name
// and clears them again.

#include "taOBase.h"
#include "taSmartRef.h"
#include "PosVector2i.h"
#include "DataTable.h"
#include "DataCol.h"
#include "DataCol_List.h"
#include "Network.h"
#include "Layer.h"
#include "Layer_Group.h"

using DataTableRef = taSmartRefT<DataTable>;
using LayerRef = taSmartRefT<Layer>;

class LayerDataEl : public taOBase {
 public:
  enum NetTarget {
    LAYER = 0,        // read/write the layer information
    TRIAL_NAME = 1,   // read/write the network trial_name field
    GROUP_NAME = 2,   // read/write the network group_name field
  };

  DataTableRef data;                // the table: set by SetDataNetwork or from the owning writer
  DataCol_List* data_cols;          // columns of data, only for choosing; null without a table
  // a chooser, not a binding: a smart reference so that a column deleted before the edit
  // that reads it leaves it empty instead of dangling
  taSmartRefT<DataCol> col_lookup;
  taString col_name;                // name of the data column to use
  NetTarget net_target;
  NetworkRef network;               // managed by the owner
  Layer_Group* layer_group;         // network's layers, only for choosing; null without one
  LayerRef layer;                   // a chooser: its name goes into layer_name
  taString layer_name;              // name of the layer to write
  PosVector2i offset;               // where in the layer or unit group writing starts

  taString GetName() const override { return col_name; }
  taString GetDisplayName() const override;

  // binds the table and the network (and the chooser lists that come with them)
  virtual void SetDataNetwork(DataTable* data, Network* network);
  // index of col_name in data, negative when there is no such column (no report)
  virtual int GetColIdx(DataTable* data);

  void InitLinks() override;
  void CutLinks() override;
  void SmartRef_SigDestroying(taSmartRef* ref, taBase* obj) override;

  TA_BASEFUNS(LayerDataEl, taOBase);
 public:
  void Copy_(const LayerDataEl& cp);

 protected:
  void UpdateAfterEdit_impl() override;
  void CheckThisConfig_impl(bool quiet, bool& rval) override;

 private:
  void Initialize();
  void Destroy();
};

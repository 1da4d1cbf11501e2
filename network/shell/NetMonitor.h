#pragma once
// NetMonitor: records variables of network objects into a data table. It owns a list of
// monitor items (NetMonItem), each naming an object and a variable; UpdateDataTable keeps
// the table's columns in step with what the items produce, and GetMonVals writes every
// item's current values into the table's write row.
//
// The items bind raw pointers into units and connections when they are scanned. Those
// pointers die when the network's units or connections are rebuilt; each item remembers the
// network's struct_gen at its scan, and GetMonVals rescans first when it has moved on, so a
// rebuilt network is never read through stale pointers.
//
// Every live monitor is listed in Instances() (kept by its constructor and destructor), so
// that a network can reach the monitors that watch it.

#include "taNBase.h"
#include "taSmartRef.h"
#include "taPtrList.h"
#include "DataTable.h"
#include "DataColSpec_List.h"
#include "NetMonItem_List.h"
#include "Network.h"

class Layer;
class Projection;
class Unit_Group;
class Unit;

using DataTableRef = taSmartRefT<DataTable>;

class NetMonitor : public taNBase {
 public:
  NetMonItem_List items;         // the list of items being monitored
  NetworkRef network;            // the overall network being monitored
  DataTableRef data;             // the data table that holds the monitor data
  bool rmv_orphan_cols;          // remove columns that no item produces on a schema update
  DataColSpec_List all_specs;    // links to the column specs of all items, in item order
  NetworkRef bound_network;      // not reflected: the network the items were last moved to

  // --- script-visible operations
  void SetNetwork(Network* net);
  void SetDataTable(DataTable* dt);
  // network first (items moved to it), then the table; the table's columns are not touched
  void SetDataNetwork(DataTable* dt, Network* net);
  NetMonItem* AddBlank();
  // the item already monitoring obj with var, or a new one set to them
  NetMonItem* AddObject(taBase* obj, const taString& var);
  NetMonItem* AddNetwork(Network* net, const taString& var) { return AddObject((taBase*)net, var); }
  NetMonItem* AddLayer(Layer* lay, const taString& var);
  NetMonItem* AddProjection(Projection* prj, const taString& var);
  NetMonItem* AddUnitGroup(Unit_Group* ug, const taString& var);
  NetMonItem* AddUnit(Unit* un, const taString& var);
  NetMonItem* AddNetMax();
  NetMonItem* AddNetRel();
  NetMonItem* AddLayActAvg();
  // rescans every item and makes the table's columns match their specs
  void UpdateDataTable(bool reset_first = false);
  void UpdateMonitors(bool reset_first = false) { UpdateDataTable(reset_first); }
  // writes every enabled item's values into the table's write row
  void GetMonVals();
  // drops the bound pointers of every item
  void RemoveMonitors();
  // moves the items' objects to `network`
  void UpdateNetworkPtrs();
  void UpdateNetworkPtrs_NewPar(taBase* old_par, taBase* new_par);

  // the live monitors (constructor/destructor keep it, under a mutex)
  static const taPtrList<NetMonitor>& Instances();

  taString GetDisplayName() const override;
  taList_impl* children_() { return &items; }
  void SmartRef_SigDestroying(taSmartRef* ref, taBase* obj) override;
  void SmartRef_SigEmit(taSmartRef* ref, taBase* obj, int sls, void* op1, void* op2) override;
  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(NetMonitor, taNBase);
 public:
  void Copy_(const NetMonitor& cp);

 protected:
  // ScanObject on every item that is not off, in list order
  virtual void ScanAllObjects();
  // all_specs emptied, then filled with the specs of every item that is not off
  virtual void CollectAllSpecs();
  void UpdateAfterEdit_impl() override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;
  void CheckChildConfig_impl(bool quiet, bool& ok) override;
  // the schema steps of UpdateDataTable, without the table's structure update
  void UpdateDataTable_impl(bool reset_first);
  // one item's object re-pointed to its counterpart under `network` (any other network)
  void UpdateItemToNetwork(NetMonItem* it);

 private:
  void Initialize();
  void Destroy();
};

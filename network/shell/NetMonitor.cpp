/*
 * Records values of network objects into the write row of a data table. An edit, a finished
 * network structure update or a direct call leads to UpdateDataTable, which has the items scan
 * their objects, gathers links to their column specs in all_specs and fits the table's columns to
 * them; GetMonVals then has the items write their values. Switching networks moves items to the
 * objects at the same path in the new one, where they exist, and bound_network remembers the last
 * network served. The items own the specs, so the links in all_specs are emptied before items are
 * rescanned, copied over or removed.
 */
#include "NetMonitor.h"

#include "Layer.h"
#include "Projection.h"
#include "Unit.h"
#include "Unit_Group.h"
#include "taMisc.h"
#include "Program.h"

#include <mutex>

namespace {
// A function-local static is built on the first call, so the mutex and the list below exist even
// for a monitor constructed during static initialization of another source file.
std::mutex& InstMutex() {
  static std::mutex mx;
  return mx;
}
taPtrList<NetMonitor>& InstList() {
  static taPtrList<NetMonitor> lst;
  return lst;
}

// the object at the same place below new_par as old_targ is below old_par, or null
taBase* FindSamePathNew(taBase* old_targ, taBase* old_par, taBase* new_par) {
  if (!old_targ || !old_par || !new_par) return nullptr;
  // The root maps to the root without a path lookup; this is how an item that watches the network
  // itself moves.
  if (old_targ == old_par) return new_par;
  if (!old_targ->IsChildOf(old_par)) return nullptr;
  MemberDef* md = nullptr;
  taBase* nw = new_par->FindFromPath(old_targ->GetPath(old_par), md);
  // a path ending in a plain member (not an object) names no counterpart
  if (nw && md && md->type && !md->type->IsClass()) return nullptr;
  return nw;
}

// the network obj lies in (obj itself for a network)
Network* NetworkOf(taBase* obj) {
  if (!obj) return nullptr;
  if (obj->InheritsFrom(Network::StatTypeDef())) return static_cast<Network*>(obj);
  return static_cast<Network*>(obj->GetOwner(Network::StatTypeDef()));
}
}  // namespace

const taPtrList<NetMonitor>& NetMonitor::Instances() { return InstList(); }

void NetMonitor::Initialize() {
  rmv_orphan_cols = true;
  items.SetBaseType(NetMonItem::StatTypeDef());
  all_specs.SetBaseType(DataColSpec::StatTypeDef());
  network.Init(this);
  data.Init(this);
  std::lock_guard<std::mutex> lk(InstMutex());
  // Linking comes last, so a monitor found in the list already has its base types and references
  // set up.
  InstList().Link(this);
}

void NetMonitor::Destroy() {
  {
    // The inner block releases the mutex before CutLinks runs: std::mutex must not be locked twice
    // by one thread, so nothing set off by cutting links should run under it.
    std::lock_guard<std::mutex> lk(InstMutex());
    InstList().RemoveEl(this);
  }
  CutLinks();
}

void NetMonitor::InitLinks() {
  inherited::InitLinks();
  network.Init(this);
  data.Init(this);
}

void NetMonitor::CutLinks() {
  // the links go before the items that own the specs
  all_specs.RemoveAll();
  data.CutLinks();
  network.CutLinks();
  bound_network.CutLinks();
  items.RemoveAll();
  inherited::CutLinks();
}

void NetMonitor::Copy_(const NetMonitor& cp) {
  // The links go first because copying the items replaces the owners of the specs. The copy gets
  // its own items but shares the source's table and network.
  all_specs.RemoveAll();
  items.Copy(cp.items);
  rmv_orphan_cols = cp.rmv_orphan_cols;
  data = cp.data.ptr();
  network = cp.network.ptr();
  for (NetMonItem* it : items) {
    // The back pointer has to name this monitor, not the source. The move changes only items whose
    // object lies in a network other than `network`.
    it->monitor = this;
    UpdateItemToNetwork(it);
  }
}

taString NetMonitor::GetDisplayName() const {
  taString rval = name;
  if (network.ptr()) rval += " fm net: " + network->GetName();
  if (data.ptr()) rval += " to data: " + data->GetName();
  return rval;
}

// --- table and network

void NetMonitor::SetNetwork(Network* net) {
  // Assigned first because UpdateNetworkPtrs takes the new network from here and the old one from
  // bound_network. With a null net it returns at once: items keep their objects and bound_network
  // stays, so a later network is still reached from the old one.
  network = net;
  UpdateNetworkPtrs();
}

void NetMonitor::SetDataTable(DataTable* dt) {
  if (data.ptr() != dt) data = dt;
}

void NetMonitor::SetDataNetwork(DataTable* dt, Network* net) {
  network = net;
  UpdateNetworkPtrs();
  if (data.ptr() != dt) data = dt;
}

// --- items

NetMonItem* NetMonitor::AddBlank() {
  NetMonItem* it = items.New(1, NetMonItem::StatTypeDef(), "(default name)");
  if (it) it->monitor = this;
  return it;
}

NetMonItem* NetMonitor::AddObject(taBase* obj, const taString& var) {
  for (NetMonItem* it : items) {
    // Both must match: the same object with a second variable gets an item of its own, while
    // calling AddNetMax twice on one network yields the same item.
    if (it->object.ptr() == obj && it->variable == var) return it;
  }
  NetMonItem* it = AddBlank();
  if (!it) return nullptr;
  it->SetMonVals(obj, var);
  return it;
}

NetMonItem* NetMonitor::AddLayer(Layer* lay, const taString& var) { return AddObject(lay, var); }
NetMonItem* NetMonitor::AddProjection(Projection* prj, const taString& var) { return AddObject(prj, var); }
NetMonItem* NetMonitor::AddUnitGroup(Unit_Group* ug, const taString& var) { return AddObject(ug, var); }
NetMonItem* NetMonitor::AddUnit(Unit* un, const taString& var) { return AddObject(un, var); }

namespace {
NetMonItem* AddLabelled(NetMonitor* mon, const char* var, const char* label) {
  NetMonItem* it = mon->AddObject(mon->network.ptr(), var);
  if (!it) return nullptr;
  // Also applied to an item that already existed, so a label it had before is overwritten.
  it->var_label = label;
  it->UpdateAfterEdit();
  return it;
}
}  // namespace

NetMonItem* NetMonitor::AddNetMax() { return AddLabelled(this, "avg_netin.max", "netmax"); }
NetMonItem* NetMonitor::AddNetRel() { return AddLabelled(this, "prjns.avg_netin_rel", "netrel"); }
NetMonItem* NetMonitor::AddLayActAvg() { return AddLabelled(this, "acts_m_avg.avg", "avg_act"); }

// --- columns and values

void NetMonitor::ScanAllObjects() {
  all_specs.RemoveAll();   // the items are about to replace the specs it links
  for (NetMonItem* it : items) {
    if (!it->off) it->ScanObject();
  }
}

void NetMonitor::CollectAllSpecs() {
  all_specs.RemoveAll();
  for (NetMonItem* it : items) it->CollectAllSpecs(this);
}

void NetMonitor::UpdateDataTable_impl(bool reset_first) {
  DataTable* dt = data.ptr();
  if (!dt) return;
  if (reset_first) dt->ResetData();
  // The order matters: scanning creates the specs, collecting links them in item order, and only
  // then can the table's columns be matched against them.
  ScanAllObjects();
  CollectAllSpecs();
  all_specs.UpdateDataTableCols(dt, rmv_orphan_cols);
}

void NetMonitor::UpdateDataTable(bool reset_first) {
  DataTable* dt = data.ptr();
  if (!dt) return;
  // The two StructUpdate calls must stay paired. The schema steps sit in their own function so
  // that an early return there cannot skip the closing call.
  dt->StructUpdate(true);
  UpdateDataTable_impl(reset_first);
  dt->StructUpdate(false);
}

void NetMonitor::GetMonVals() {
  DataTable* dt = data.ptr();
  if (TestError(!dt, "GetMonVals", "data pointer not set!")) return;
  // The write row must already exist: with 5 rows, wr_itr may be 0 to 4, and an empty table
  // rejects every value.
  if (TestError(dt->wr_itr < 0 || dt->wr_itr >= dt->rows, "GetMonVals",
                "Cannot write to data -- maybe need to set WriteItem to point to row to write to?"))
    return;
  // bound pointers die when units or connections are rebuilt: rescan before reading any
  for (NetMonItem* it : items) {
    // One stale item is enough, since the update rescans every enabled item; hence the break.
    // Passing false keeps the rows recorded so far.
    if (!it->off && it->ScanIsStale()) {
      UpdateDataTable(false);
      break;
    }
  }
  for (NetMonItem* it : items) {
    if (!it->off) it->GetMonVals(dt);
  }
}

void NetMonitor::RemoveMonitors() {
  all_specs.RemoveAll();
  for (NetMonItem* it : items) it->ResetMonVals();
}

// --- moving to another network

void NetMonitor::UpdateItemToNetwork(NetMonItem* it) {
  Network* net = network.ptr();
  taBase* obj = it->object.ptr();
  if (!net || !obj) return;
  Network* on = NetworkOf(obj);
  // An object outside any network, or already in the target, is left alone, so its bound pointers
  // survive.
  if (!on || on == net) return;
  taBase* nw = FindSamePathNew(obj, on, net);
  // Without a declared object_type the object's present type is the requirement. If the path leads
  // nowhere or to an object of another type, the item stays on its old object.
  TypeDef* td = it->object_type ? it->object_type : obj->GetTypeDef();
  if (!nw || !nw->InheritsFrom(td)) return;
  it->object = nw;
  // its pointers lead into the old network: drop them and make the next read rescan
  it->ResetMonVals();
  it->scan_gen = -1;
}

void NetMonitor::UpdateNetworkPtrs() {
  Network* net = network.ptr();
  // Makes repeated calls cheap: every edit comes through here, but items move only when the
  // network differs from the one last bound.
  if (!net || net == bound_network.ptr()) return;
  for (NetMonItem* it : items) UpdateItemToNetwork(it);
  for (NetMonItem* it : items) {
    // Catches network items the path move left behind: those with no object yet, and those whose
    // object_type is a derived network type that net does not inherit from, a test not made here.
    if (it->object_type && it->object_type->InheritsFrom(Network::StatTypeDef()) &&
        it->object.ptr() != net) {
      it->object = net;
      it->ResetMonVals();
      it->scan_gen = -1;
    }
  }
  if (bound_network.ptr()) UpdateNetworkPtrs_NewPar(bound_network.ptr(), net);
  // Set last, because the pass above still needs the previous network as the old parent.
  bound_network = net;
}

void NetMonitor::UpdateNetworkPtrs_NewPar(taBase* old_par, taBase* new_par) {
  for (NetMonItem* it : items) {
    if (!it->object_type || !it->object.ptr()) continue;
    taBase* nw = FindSamePathNew(it->object.ptr(), old_par, new_par);
    // When old_par and new_par are the same, the path leads back to the same object; the
    // inequality test then keeps the item's pointers instead of forcing a rescan. Items with no
    // object_type were skipped above, unlike in UpdateItemToNetwork.
    if (nw && nw != it->object.ptr() && nw->InheritsFrom(it->object_type)) {
      it->object = nw;
      it->ResetMonVals();
      it->scan_gen = -1;
    }
  }
}

// --- object model

void NetMonitor::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (taMisc::is_loading || taMisc::is_duplicating) {
    // Recording the network as already bound means the first edit afterwards does not try to move
    // items that came with their objects.
    bound_network = network.ptr();
    return;
  }
  UpdateNetworkPtrs();
  // Runs after the move, so the columns are built from the new network's objects.
  if (data.ptr()) UpdateDataTable(false);
}

void NetMonitor::SmartRef_SigDestroying(taSmartRef* ref, taBase* obj) {
  inherited::SmartRef_SigDestroying(ref, obj);
}

void NetMonitor::SmartRef_SigEmit(taSmartRef* ref, taBase* obj, int sls, void* op1, void* op2) {
  // a network structure update has ended (a build, a connect ...): refresh the columns
  if (ref != &network || sls != SLS_STRUCT_UPDATE_END) return;
  if (!obj || !obj->InheritsFrom(Network::StatTypeDef())) return;
  Network* net = static_cast<Network*>(obj);
  // A half-built network is skipped: with 100 units but 0 connections the columns stay as they are
  // until an update ends with both present.
  if (net->n_units == 0 || net->n_cons == 0) return;
  UpdateDataTable(false);
}

void NetMonitor::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  if (Program::InProgObjs(this)) return;   // its program gives it both when it runs
  taMisc::CheckError(!data.ptr(), quiet, ok, "data is NULL");
  taMisc::CheckError(!network.ptr(), quiet, ok, "network is NULL");
}

void NetMonitor::CheckChildConfig_impl(bool quiet, bool& ok) {
  inherited::CheckChildConfig_impl(quiet, ok);
  for (NetMonItem* it : items) {
    // ok is only ever lowered, so a failure found by the inherited check stands. Items that are
    // off are checked too.
    if (!it->CheckConfig(quiet)) ok = false;
  }
}

TA_TYPE_REG(NetMonitor, taNBase, "records variables of network objects into a data table", "CAT_Network") {
  reg.Member(&NetMonitor::items, "items", "", "the list of items being monitored");
  reg.Member(&NetMonitor::network, "network", "",
             "the overall network being monitored; when it changes, the items' objects are moved to the "
             "corresponding objects of the new network");
  reg.Member(&NetMonitor::data, "data", "", "the data table that holds the monitor data");
  // DEF_true repeats the value set in Initialize; change the two together.
  reg.Member(&NetMonitor::rmv_orphan_cols, "rmv_orphan_cols", "DEF_true",
             "remove columns that no item produces when the table's schema is updated");
  // Leaving this out of saved files loses nothing, as CollectAllSpecs rebuilds the links from the
  // items.
  reg.Member(&NetMonitor::all_specs, "all_specs", "TREE_HIDDEN NO_SAVE",
             "links to the column specs of all items, in item order");
  reg.Method(&NetMonitor::SetNetwork, "SetNetwork", "MENU MENU_ON_Action MENU_CONTEXT INIT_ARGVAL_ON_network",
             "sets the network to monitor and moves the items' objects to it", {"net"});
  reg.Method(&NetMonitor::SetDataTable, "SetDataTable", "MENU MENU_CONTEXT INIT_ARGVAL_ON_data",
             "sets the data table to write to", {"dt"});
  reg.Method(&NetMonitor::SetDataNetwork, "SetDataNetwork", "",
             "sets the network (moving the items to it) and the data table", {"dt", "net"});
  reg.Method(&NetMonitor::AddBlank, "AddBlank", "BUTTON", "adds a new blank monitor item");
  reg.Method(&NetMonitor::AddObject, "AddObject", "PROJ_SCOPE",
             "monitors var on obj (the item that already does, when there is one)", {"obj", "variable"});
  reg.Method(&NetMonitor::AddNetwork, "AddNetwork", "BUTTON", "monitors var on a network", {"net", "variable"});
  reg.Method(&NetMonitor::AddLayer, "AddLayer", "BUTTON PROJ_SCOPE", "monitors var on a layer", {"lay", "variable"});
  reg.Method(&NetMonitor::AddProjection, "AddProjection", "BUTTON PROJ_SCOPE", "monitors var on a projection",
             {"prj", "variable"});
  reg.Method(&NetMonitor::AddUnitGroup, "AddUnitGroup", "PROJ_SCOPE", "monitors var on a unit group",
             {"ug", "variable"});
  reg.Method(&NetMonitor::AddUnit, "AddUnit", "PROJ_SCOPE", "monitors var on a unit", {"un", "variable"});
  reg.Method(&NetMonitor::AddNetMax, "AddNetMax", "BUTTON", "monitors the maximum average net input of every layer");
  reg.Method(&NetMonitor::AddNetRel, "AddNetRel", "BUTTON",
             "monitors the relative net input of every receiving projection");
  reg.Method(&NetMonitor::AddLayActAvg, "AddLayActAvg", "BUTTON", "monitors the average activation of every layer");
  reg.Method(&NetMonitor::UpdateDataTable, "UpdateDataTable", "BUTTON",
             "rescans the items and makes the table's columns match them", {"reset_first"}, {"false"});
  reg.Method(&NetMonitor::UpdateMonitors, "UpdateMonitors", "", "old name of UpdateDataTable", {"reset_first"},
             {"false"});
  reg.Method(&NetMonitor::GetMonVals, "GetMonVals", "", "writes the monitored values into the table's write row");
  reg.Method(&NetMonitor::RemoveMonitors, "RemoveMonitors", "",
             "drops the value pointers of every item: nothing is recorded until they are rebuilt");
  reg.Method(&NetMonitor::UpdateNetworkPtrs, "UpdateNetworkPtrs", "", "moves the items' objects to the network");
}

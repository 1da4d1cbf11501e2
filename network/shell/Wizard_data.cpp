// Wizard: the standard input and output tables and the layer writers that read them.
#include "Wizard.h"
#include "ProjectBase.h"
#include "taMisc.h"
#include "Network.h"
#include "Layer.h"
#include "LayerWriter.h"
#include "DataTable.h"

#include <functional>
#include <unordered_set>

bool Wizard::StdData(Network* net, DataTable* data_table, int n_patterns, bool group) {
  // both parts always run (the output tables stay when the input part fails), but a
  // failed part fails the whole, so StdEverything does not go on to the programs
  bool out_ok = StdOutputData();
  bool in_ok = StdInputData(net, data_table, n_patterns, group);
  return out_ok && in_ok;
}

bool Wizard::StdInputData(Network* net, DataTable* data_table, int n_patterns, bool group) {
  ProjectBase* proj = GetMyProj();
  if (!net && proj) net = proj->GetDefNetwork();
  if (TestError_impl(!net, "StdInputData", "could not find network to get data config from!"))
    return false;
  if (!data_table) {
    if (TestError_impl(!proj, "StdInputData", "could not find project to make the input data table in!"))
      return false;
    data_table = proj->GetNewInputDataTable("StdInputData", false);
    if (!data_table) return false;
  }
  data_table->StructUpdate(true);
  int idx = -1;
  if (group) data_table->FindMakeColName("Group", idx, VT_STRING, 0);
  data_table->FindMakeColName("Name", idx, VT_STRING, 0);
  UpdateInputDataFmNet(net, data_table);
  if (n_patterns > 0) data_table->AddRows(n_patterns);
  data_table->StructUpdate(false);
  if (taMisc::gui_active) tabMisc::DelayedFunCall_gui(data_table, "BrowserSelectMe");
  return true;
}

bool Wizard::StdOutputData() {
  ProjectBase* proj = GetMyProj();
  if (TestError_impl(!proj, "StdOutputData", "could not find project to make the output data tables in!"))
    return false;
  proj->GetNewOutputDataTable("TrialOutputData", false);
  DataTable* epc = proj->GetNewOutputDataTable("EpochOutputData", false);
  if (taMisc::gui_active && epc) tabMisc::DelayedFunCall_gui(epc, "BrowserSelectMe");
  return true;
}

bool Wizard::UpdateInputDataFmNet(Network* net, DataTable* data_table) {
  if (TestError_impl(!net || !data_table, "UpdateInputDataFmNet",
                     "must specify both a network and a data table"))
    return false;
  data_table->StructUpdate(true);
  FOREACH_LEAF(Layer, lay, net->layers) {
    if (lay->layer_type == Layer::HIDDEN) continue;
    int idx = -1;
    int ux = std::max(1, lay->un_geom.x), uy = std::max(1, lay->un_geom.y);
    if (lay->unit_groups) {
      int gx = std::max(1, lay->gp_geom.x), gy = std::max(1, lay->gp_geom.y);
      data_table->FindMakeColName(lay->name, idx, VT_FLOAT, 4, ux, uy, gx, gy);
    } else {
      data_table->FindMakeColName(lay->name, idx, VT_FLOAT, 2, ux, uy);
    }
  }
  data_table->StructUpdate(false);
  UpdateLayerWriters(net, data_table);
  return true;
}

namespace {

// Every LayerWriter reachable from root: inline members and the elements and pointer
// members that an object owns (a writer lives among a program's objects).
void CollectLayerWriters(taBase* root, std::vector<LayerWriter*>& out) {
  std::unordered_set<const taBase*> seen;
  std::function<void(taBase*)> walk = [&](taBase* obj) {
    if (!obj || !seen.insert(obj).second) return;
    if (auto* lw = dynamic_cast<LayerWriter*>(obj)) out.push_back(lw);
    TypeDef* td = obj->GetTypeDef();
    for (MemberDef* md : td->members()) {
      TypeDef* mt = md->type;
      if (!mt) continue;
      void* addr = md->GetOff(obj);
      if (mt->IsClass() && mt->InheritsFrom(taBase::StatTypeDef())) {
        walk(static_cast<taBase*>(addr));
      } else if (mt->IsPointer() && mt->pointee && mt->pointee->InheritsFrom(taBase::StatTypeDef())) {
        taBase* p = *static_cast<taBase**>(addr);
        if (p && p->GetOwner() == obj) walk(p);
      }
    }
    if (auto* lst = dynamic_cast<taList_impl*>(obj)) {
      for (int i = 0; i < lst->size; ++i) {
        taBase* el = lst->FastEl_(i);
        if (el && el->GetOwner() == obj) walk(el);
      }
    }
  };
  walk(root);
}

}  // namespace

bool Wizard::UpdateLayerWriters(Network* net, DataTable* data_table) {
  if (TestError_impl(!net || !data_table, "UpdateLayerWriters",
                     "must specify both a network and a data table"))
    return false;
  // the outermost owner holds every project, and so every writer that can point at net
  taBase* top = this;
  while (top->GetOwner()) top = top->GetOwner();
  std::vector<LayerWriter*> writers;
  CollectLayerWriters(top, writers);
  for (LayerWriter* lw : writers) {
    if (lw->network.ptr() == net && lw->data.ptr() == data_table) lw->AutoConfig(true);
  }
  return true;
}

// Wizard: the standard input and output tables and the layer writers that read them.
#include "Wizard.h"
#include "ProjectBase.h"
#include "taMisc.h"
#include "Network.h"
#include "Layer.h"
#include "LayerWriter.h"
#include "DataTable.h"
#include "taMatrixPtr.h"
#include "taProject.h"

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
  FitInputDataToNet(net, data_table);
  UpdateLayerWriters(net, data_table);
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

namespace {

// the values of old (rows of cells of old_geom) that lie inside the cells of col, by their
// coordinates in the cell, written into col; the rest of col is 0. Cells of another number
// of dimensions share no coordinates: nothing is kept.
void KeepOverlap(const taMatrix& old, const MatrixGeom& old_geom, DataCol* col) {
  taMatrix* ar = col->AR();
  const MatrixGeom& g = col->cell_geom;
  const int n_new = g.Product(), n_old = old_geom.Product(), rows = col->rows();
  for (int i = 0; i < n_new * rows; ++i) ar->SetFmDouble_Flat(0.0, i);
  if (g.dims() != old_geom.dims()) return;
  for (int k = 0; k < n_new; ++k) {
    // k's coordinates, the innermost dimension fastest; its place in the old cell
    int rest = k, at = 0, stride = 1;
    bool inside = true;
    for (int d = 0; d < g.dims(); ++d) {
      const int c = rest % g.dim(d);
      rest /= g.dim(d);
      inside = inside && c < old_geom.dim(d);
      at += c * stride;
      stride *= old_geom.dim(d);
    }
    if (!inside) continue;
    for (int r = 0; r < rows; ++r) ar->SetFmVar_Flat(old.SafeElAsVar_Flat(r * n_old + at), r * n_new + k);
  }
}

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

void Wizard::FitInputDataToNet(Network* net, DataTable* data_table) {
  data_table->StructUpdate(true);
  FOREACH_LEAF(Layer, lay, net->layers) {
    if (lay->layer_type == Layer::HIDDEN) continue;
    MatrixGeom want;
    const int ux = std::max(1, lay->un_geom.x), uy = std::max(1, lay->un_geom.y);
    if (lay->unit_groups) want.SetGeom(4, ux, uy, std::max(1, lay->gp_geom.x), std::max(1, lay->gp_geom.y));
    else want.SetGeom(2, ux, uy);
    // a column of the layer's name that changes shape: its patterns, as far as they still fit
    DataCol* was = data_table->FindColName(lay->name);
    taMatrixPtr old;
    MatrixGeom old_geom;
    if (was && was->valtype == VT_FLOAT && was->is_matrix && !(was->cell_geom == want) && was->AR()) {
      old = taMatrixPtr(static_cast<taMatrix*>(was->AR()->Clone()));
      old_geom.Copy(was->cell_geom);
    }
    int idx = -1;
    DataCol* dc = data_table->FindMakeColMatrixN(lay->name, VT_FLOAT, want, idx);
    if (dc && dc == was && old) KeepOverlap(*old, old_geom, dc);
  }
  data_table->StructUpdate(false);
}

bool Wizard::UpdateInputDataFmNet(Network* net, DataTable* data_table) {
  if (TestError_impl(!net || !data_table, "UpdateInputDataFmNet",
                     "must specify both a network and a data table"))
    return false;
  // one step for the table and the writers it re-matches
  if (taProject* prj = taProject::ProjectOf(data_table)) {
    taBase* top = this;
    while (top->GetOwner()) top = top->GetOwner();
    std::vector<LayerWriter*> writers;
    CollectLayerWriters(top, writers);
    std::vector<taBase*> changed{data_table};
    for (LayerWriter* lw : writers)
      if (lw->network.ptr() == net && lw->data.ptr() == data_table) changed.push_back(lw);
    prj->undo_mgr.SaveUndoOfAll(changed, {}, "UpdateInputDataFmNet " + data_table->GetName());
  }
  FitInputDataToNet(net, data_table);
  UpdateLayerWriters(net, data_table);
  return true;
}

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

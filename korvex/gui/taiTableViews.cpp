/*
 * Finds or makes the graph or grid view of a data table, and registers both functions in
 * DataTable's view hooks. A request first looks for an existing view and returns it; otherwise it
 * settles on a frame, making one if none was given, and adds a new view to it.
 */
#include "taiTableViews.h"
#include "GraphTableView.h"
#include "GridTableView.h"
#include "NewViewHelper.h"
#include "T3Panel.h"
#include "DataTable.h"
#include "taMisc.h"
#include "taProject.h"

void taiTableViews::Install() {
  DataTable::view_hooks.find_make = &FindMake;
  DataTable::view_hooks.find = &Find;
}

taDataView* taiTableViews::Find(const DataTable* dt, bool graph) {
  TypeDef* vt = graph ? GraphTableView::StatTypeDef() : GridTableView::StatTypeDef();
  return NewViewHelper::FindViewOf(const_cast<DataTable*>(dt), vt);
}

taDataView* taiTableViews::FindMake(DataTable* dt, taDataView* fr_in, bool graph, bool sel) {
  if (!dt) return nullptr;
  T3Panel* fr = dynamic_cast<T3Panel*>(fr_in);
  if (fr_in && !fr) {
    taMisc::Error("DataTable::FindMake", graph ? "GraphView" : "GridView", ": a", fr_in->GetTypeDef()->name,
                  "is not a frame to show", dt->name, "in");
    return nullptr;
  }
  TypeDef* vt = graph ? GraphTableView::StatTypeDef() : GridTableView::StatTypeDef();
  if (fr) {
    // A given frame is the only one searched, so a table already shown elsewhere still gets a view
    // here.
    for (int i = 0; i < fr->ViewCount(); ++i) {
      T3DataView* v = fr->View(i);
      if (v->data() == dt && v->InheritsFrom(vt)) {
        if (sel) fr->ShowFrame();
        return v;
      }
    }
  } else if (T3DataView* v = NewViewHelper::FindViewOf(dt, vt)) {
    if (sel && v->GetFrame()) v->GetFrame()->ShowFrame();
    return v;
  }
  const char* kind = graph ? "Graph" : "Grid";
  if (!fr) {
    taProject* prj = static_cast<taProject*>(dt->GetOwner(taProject::StatTypeDef()));
    fr = T3Panel::NewFrame(prj, dt->name + "_" + kind);
    fr->ortho_camera = true;
  }
  NewViewHelper nvh(fr, dt, kind);
  if (!nvh.isValid(false)) return nullptr;
  // The cast gives both arms of the conditional one pointer type, which it needs to compile.
  T3DataView* v = graph ? (T3DataView*)new GraphTableView : new GridTableView;
  v->SetName(dt->name + "_" + kind);
  // The view has its table before it joins the frame and is built.
  v->SetData(dt);
  fr->AddView(v);
  v->BuildAll();
  if (sel) nvh.showFrame();
  else fr->RenderFrame();
  return v;
}

/*
 * Binds a view to one data object and turns that object's signals into redraws or rebuilds.
 * SetData keeps the pointer and the client registration in step; SigLinkDestroying is the one
 * place that clears the pointer without it. DoActions runs the work over the view tree, and the
 * parent searches follow the owner chain upwards.
 */
#include "taDataView.h"
#include "DataView_List.h"
#include "taMisc.h"

void taDataView::Destroy() { SetData(nullptr); }

void taDataView::CutLinks() {
  SetData(nullptr);
  inherited::CutLinks();
}

// Going through SetData registers the copy as a client in its own right; copying the pointer alone
// would leave it without signals.
void taDataView::Copy_(const taDataView& cp) { SetData(cp.m_data); }

TypeDef* taDataView::GetDataTypeDef() const {
  return data_base ? data_base : taBase::StatTypeDef();
}

void taDataView::SetData(taBase* ta) {
  // Rebinding the same object must not register the view twice. This also makes a second
  // unbinding, by Destroy after CutLinks, a no-op.
  if (ta == m_data) return;
  // A refused object leaves the old binding in place; null skips the type check and unbinds.
  if (ta && !ta->InheritsFrom(GetDataTypeDef())) {
    taMisc::Error(GetTypeDef()->name, "shows", GetDataTypeDef()->name, "objects, not",
                  ta->GetTypeDef()->name);
    return;
  }
  if (m_data) m_data->RemoveSigClient(this);
  m_data = ta;
  if (m_data) m_data->AddSigClient(this);
}

taDataView* taDataView::parent() const {
  // Owners that are not views, such as a list holding this view, are stepped over.
  for (taBase* o = GetOwner(); o; o = o->GetOwner())
    if (taDataView* dv = dynamic_cast<taDataView*>(o)) return dv;
  return nullptr;
}

taDataView* taDataView::GetParentOfType(TypeDef* td) const {
  for (const taDataView* dv = this; dv; dv = dv->parent())
    if (dv->InheritsFrom(td)) return const_cast<taDataView*>(dv);
  return nullptr;
}

taDataView* taDataView::GetFrameView() const {
  for (const taDataView* dv = this; dv; dv = dv->parent())
    if (dv->isFrame()) return const_cast<taDataView*>(dv);
  return nullptr;
}

void taDataView::DoActions(int acts) {
  // children drop what they built before their parent drops the node they hang in
  if (acts & RESET_IMPL) {
    DoActionChildren_impl(RESET_IMPL);
    Reset_impl();
  }
  if (acts & UNBIND_IMPL) Unbind_impl();
  if (acts & CLEAR_IMPL) Clear_impl();
  if (acts & RENDER_PRE) Render_pre();
  if (acts & RENDER_IMPL) Render_impl();
  // Reset() passes 0x20 alone, so rest is 0 and the children are not visited again. Render()
  // passes 0x1C: the children are handed all three render steps after this view's Render_impl and
  // before its Render_post.
  if (int rest = acts & ~RESET_IMPL) DoActionChildren_impl(rest);
  if (acts & RENDER_POST) Render_post();
}

void taDataView::SigLinkRecv(taSigLink* dl, int sls, void* op1, void* op2) {
  if (!m_data || ignoreSigEmit()) return;
  switch (sls) {
    case SLS_STRUCT_UPDATE_BEGIN:
    case SLS_DATA_UPDATE_BEGIN:
    case SLS_ITEM_DELETING:
      return;
    case SLS_STRUCT_UPDATE_END:
      SigRecvStructUpdateEnd_impl();
      return;
    case SLS_ITEM_UPDATED:
    case SLS_ITEM_UPDATED_ND:
      // inside an update of the data the end of that update follows
      if (m_data->InStructUpdate() || m_data->InDataUpdate()) return;
      SigRecvUpdateAfterEdit_impl();
      return;
    default:
      // Changes inside a structure update are dropped because the end of that update brings its
      // own signal, which rebuilds by default.
      if (m_data->InStructUpdate()) return;
      SigRecvUpdateView_impl();
  }
}

void taDataView::SigLinkDestroying(taSigLink* dl) {
  // Cleared directly, as the link itself is going away, and before the hook so that a Reset there
  // already sees no data.
  m_data = nullptr;
  DataDestroying();
}

TA_TYPE_REG(taDataView, taNBase, "a view of one data object", "") {
  reg.Method(&taDataView::Render, "Render", "", "builds and fills the display from the data");
  reg.Method(&taDataView::Reset, "Reset", "", "drops what the view built");
  reg.Method(&taDataView::BuildAll, "BuildAll", "", "makes the child views for the data, then renders");
  reg.Method(&taDataView::GetFrameView, "GetFrameView", "", "the frame the view is shown in");
  reg.Method(&taDataView::ScheduleRender, "ScheduleRender", "", "redraws the view (rebuild: from scratch)", {"rebuild"}, {"false"});
}
TA_TYPE_REG(DataView_List, taList_impl, "a list of views", "") {}

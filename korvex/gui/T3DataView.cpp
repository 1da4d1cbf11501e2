/*
 * Keeps a tree of views in step with a tree of Coin nodes. A view holds a counted reference to its
 * node from setNode on; Render_post hangs the node into the parent view's childNodes, and
 * Reset_impl undoes both steps. Redraw requests go up to the owning T3Panel, which carries them
 * out later. Parent views pass actions and window bindings on to their children.
 */
#include "T3DataView.h"
#include "T3DataViewPar.h"
#include "T3DataViewRoot.h"
#include "T3DataView_List.h"
#include "T3Node.h"
#include "T3NodeParent.h"
#include "T3Panel.h"
#include "iT3Panel.h"
#include "T3Misc.h"
#include "taProject.h"
#include "taMisc.h"

#include <Inventor/nodes/SoTransform.h>

// ---------------------------------------------------------------- T3DataView

void T3DataView::Destroy() {
  // The node goes first, so its back pointer to this view is cleared while the view still exists.
  Reset_impl();
  if (m_transform) {
    taBase::unRefDone(m_transform);
    m_transform = nullptr;
  }
}

void T3DataView::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // The node holds a copy of the transform's values, so an edit of m_transform shows only once it
  // is copied again.
  if (m_transform && node_so_) m_transform->CopyTo(node_so_->transform());
  ScheduleRender(true);
}

void T3DataView::CutLinks() {
  // Reset_impl reaches the parent's node through parent(), so it runs before the inherited call
  // cuts links.
  Reset();
  inherited::CutLinks();
}

void T3DataView::Copy_(const T3DataView& cp) {
  // Values are copied into this view's own transform, made here if needed; a source without one
  // changes nothing.
  if (cp.m_transform) *transform(true) = *cp.m_transform;
}

taTransform* T3DataView::transform(bool auto_create) {
  if (!m_transform && auto_create) {
    m_transform = new taTransform;
    taBase::Own(m_transform, this);
  }
  return m_transform;
}

T3Panel* T3DataView::GetFrame() const {
  return static_cast<T3Panel*>(GetParentOfType(T3Panel::StatTypeDef()));
}

T3ExaminerViewer* T3DataView::GetViewer() const {
  T3Panel* fr = GetFrame();
  return fr && fr->widget() ? fr->widget()->viewer() : nullptr;
}

bool T3DataView::isVisible() const {
  T3Panel* fr = GetFrame();
  return fr && fr->widget() && fr->widget()->isVisible();
}

void T3DataView::OnWindowBind(iT3Panel* vw) {
  OnWindowBind_impl(vw);
  if (auto* par = dynamic_cast<T3DataViewPar*>(this))
    for (T3DataView* c : par->children) c->OnWindowBind(vw);
}

void T3DataView::ScheduleRender(bool rebuild) {
  if (T3Panel* fr = GetFrame()) fr->ScheduleUpdate(this, rebuild);
}

void T3DataView::setNode(T3Node* node) {
  if (node == node_so_) return;
  // Coin nodes start with a count of zero, so this reference is what keeps a fresh node alive.
  if (node) node->ref();
  if (node_so_) T3DataView::Reset_impl();
  node_so_ = node;
  if (node_so_) {
    node_so_->setDataView(this);
    if (m_transform) m_transform->CopyTo(node_so_->transform());
  }
}

void T3DataView::Render_post() {
  if (!node_so_) return;
  T3DataView* par = dynamic_cast<T3DataView*>(parent());
  SoSeparator* into = par && par->node_so() ? par->node_so()->childNodes() : nullptr;
  // A render may run many times on one node; the search keeps it from being added twice.
  if (into && into->findChild(node_so_) < 0) into->addChild(node_so_);
}

void T3DataView::Reset_impl() {
  if (!node_so_) return;
  T3DataView* par = dynamic_cast<T3DataView*>(parent());
  SoSeparator* from = par && par->node_so() ? par->node_so()->childNodes() : nullptr;
  if (from) {
    int i = from->findChild(node_so_);
    if (i >= 0) from->removeChild(i);
  }
  // The back pointer is cleared before unref, because the node may be deleted there, or may live
  // on through another reference.
  node_so_->setDataView(nullptr);
  node_so_->unref();
  node_so_ = nullptr;
}

// ---------------------------------------------------------------- T3DataViewPar

void T3DataViewPar::AddChildView(T3DataView* v) {
  if (!v) return;
  ChildAdding(v);
  children.Add(v);
}

void T3DataViewPar::RemoveChildView(T3DataView* v) {
  if (!v || children.FindEl(v) < 0) return;
  ChildRemoving(v);
  // Reset comes while v is still in the list, so its parent can be found and its node taken out of
  // childNodes.
  v->Reset();
  children.RemoveEl(v);
}

T3DataView* T3DataViewPar::FindChildViewOf(taBase* obj) const {
  for (T3DataView* c : children)
    if (c->data() == obj) return c;
  return nullptr;
}

taBase* T3DataView::DataPathTop() const {
  if (taBase* prj = GetOwner(taProject::StatTypeDef())) return prj;
  return tabMisc::root;
}

int T3DataView::Dump_Save_Value(std::ostream& strm, int indent) {
  taBase* top = DataPathTop();
  data_path = data() && top ? data()->GetPath(top) : taString();
  return inherited::Dump_Save_Value(strm, indent);
}

bool T3DataViewPar::Dump_QuerySaveMember(MemberDef* md) {
  if (md && md->name == "children") return dynamic_cast<T3DataViewRoot*>(this) != nullptr;
  return inherited::Dump_QuerySaveMember(md);
}

void T3DataViewPar::DoActionChildren_impl(int acts) {
  // The size is read again at each step, so a list that shrinks during an action is not overrun.
  for (int i = 0; i < children.size; ++i) children.FastEl(i)->DoActions(acts);
}

// ---------------------------------------------------------------- T3DataViewRoot

void T3DataViewRoot::Render_pre() {
  T3Misc::InitCoin();
  // Coin must be initialised before a node is constructed. Later renders keep the node made here.
  if (!node_so_) setNode(new T3NodeParent(this));
}

TA_TYPE_REG(T3DataView, taDataView, "a view shown as a 3D node in a frame", "") {
  reg.Member(&T3DataView::data_path, "data_path", "HIDDEN", "where the view's data is, from its project: written on save, followed after a load");
  reg.Method(&T3DataView::GetFrame, "GetFrame", "", "the frame the view is in");
}
TA_TYPE_REG(T3DataView_List, taList_impl, "child views", "") {}
TA_TYPE_REG(T3DataViewPar, T3DataView, "a 3D view with child views", "") {
  reg.Member(&T3DataViewPar::children, "children", "HIDDEN", "the child views (saved only for a frame's top view)");
}
TA_TYPE_REG(T3DataViewRoot, T3DataViewPar, "the top view of a frame", "") {}

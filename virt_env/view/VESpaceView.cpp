/*
 * Turns one space into a group of views, one for each static element that is switched on. BuildAll
 * creates the children from the space's current list, and Render_pre gives the group its node once
 * the world view has a scene.
 */
#include "VESpaceView.h"
#include "VEShapeParts.h"
#include "VEStaticView.h"
#include "T3VESpace.h"
#include "VEWorldView.h"

#include "taMisc.h"
#include "VESpace.h"

void VESpaceView::Initialize() { data_base = VESpace::StatTypeDef(); }
VESpace* VESpaceView::Space() const { return static_cast<VESpace*>(m_data); }
void VESpaceView::SetSpace(VESpace* sp) { VEShapeParts::Bind(this, sp); }
bool VESpaceView::isVisible() const { return taMisc::gui_active; }
bool VESpaceView::ignoreSigEmit() const { return !taMisc::gui_active; }

void VESpaceView::BuildAll() {
  // Clearing first lets the build be repeated without duplicates; with no space set, the view ends
  // up empty.
  Reset();
  children.Reset();
  VESpace* sp = Space();
  if (!sp) return;
  for (int i = 0; i < sp->static_els.leaves; ++i) {
    VEStatic* s = sp->static_els.Leaf(i);
    // An element that is OFF now gets no view until the next build.
    if (s->HasStaticFlag(VEStatic::OFF)) continue;
    auto* sv = new VEStaticView;
    // The element is bound before the view joins the tree and is built.
    sv->SetStatic(s);
    AddChildView(sv);
    sv->BuildAll();
  }
}

void VESpaceView::Render_pre() {
  VEWorldView* wv = VEShapeParts::WorldViewOf(this);
  if (!wv || !wv->node_so()) return;
  setNode(new T3VESpace(this));
  inherited::Render_pre();
}

TA_TYPE_REG(VESpaceView, T3DataViewPar, "view of one space", "CAT_Display") {
  reg.Method(&VESpaceView::Space, "Space", "", "the space shown");
  reg.Method(&VESpaceView::SetSpace, "SetSpace", "", "shows this space", {"sp"});
  reg.Method(&VESpaceView::BuildAll, "BuildAll", "", "makes the views of the space's static elements");
  reg.Method(&VESpaceView::isVisible, "isVisible", "", "a GUI runs");
  reg.Method(&VESpaceView::ignoreSigEmit, "ignoreSigEmit", "", kVEIgnoreSigHelp);
}

#include "VEObjectView.h"
#include "VEBodyView.h"
#include "VEJointView.h"
#include "VEObjCarouselView.h"
#include "VEShapeParts.h"
#include "VESpaceView.h"
#include "VEStaticView.h"
#include "T3VEObject.h"
#include "T3VESpace.h"
#include "VEWorldView.h"

#include "taMisc.h"
#include "VEObjCarousel.h"
#include "VEObject.h"
#include "VESpace.h"

void VEObjectView::Initialize() { data_base = VEObject::StatTypeDef(); }
VEObject* VEObjectView::Object() const { return static_cast<VEObject*>(m_data); }
void VEObjectView::SetObject(VEObject* ob) { VEShapeParts::Bind(this, ob); }
bool VEObjectView::isVisible() const { return taMisc::gui_active; }
bool VEObjectView::ignoreSigEmit() const { return !taMisc::gui_active; }

void VEObjectView::BuildAll() {
  Reset();
  children.Reset();
  VEObject* ob = Object();
  if (!ob) return;
  for (int i = 0; i < ob->bodies.leaves; ++i) {
    VEBody* b = ob->bodies.Leaf(i);
    if (b->HasBodyFlag(VEBody::OFF)) continue;
    VEBodyView* bv;
    if (auto* car = dynamic_cast<VEObjCarousel*>(b)) {
      auto* cv = new VEObjCarouselView;
      cv->SetObjCarousel(car);
      bv = cv;
    } else {
      bv = new VEBodyView;
      bv->SetBody(b);
    }
    AddChildView(bv);
    bv->BuildAll();
  }
  for (int i = 0; i < ob->joints.leaves; ++i) {
    VEJoint* j = ob->joints.Leaf(i);
    if (j->HasJointFlag(VEJoint::OFF)) continue;
    auto* jv = new VEJointView;
    jv->SetJoint(j);
    AddChildView(jv);
    jv->BuildAll();
  }
}

void VEObjectView::Render_pre() {
  VEWorldView* wv = VEShapeParts::WorldViewOf(this);
  if (!wv || !wv->node_so()) return;   // no scene (no GUI)
  setNode(new T3VEObject(this));
  inherited::Render_pre();
}

void VESpaceView::Initialize() { data_base = VESpace::StatTypeDef(); }
VESpace* VESpaceView::Space() const { return static_cast<VESpace*>(m_data); }
void VESpaceView::SetSpace(VESpace* sp) { VEShapeParts::Bind(this, sp); }
bool VESpaceView::isVisible() const { return taMisc::gui_active; }
bool VESpaceView::ignoreSigEmit() const { return !taMisc::gui_active; }

void VESpaceView::BuildAll() {
  Reset();
  children.Reset();
  VESpace* sp = Space();
  if (!sp) return;
  for (int i = 0; i < sp->static_els.leaves; ++i) {
    VEStatic* s = sp->static_els.Leaf(i);
    if (s->HasStaticFlag(VEStatic::OFF)) continue;
    auto* sv = new VEStaticView;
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

namespace {
const char* kIgnore = "hidden guys can ignore changes (but they always get Destroyed)";
}

TA_TYPE_REG(VEObjectView, T3DataViewPar, "view of one object: a group of bodies", "CAT_Display") {
  reg.Method(&VEObjectView::Object, "Object", "", "the object shown");
  reg.Method(&VEObjectView::SetObject, "SetObject", "", "shows this object", {"ob"});
  reg.Method(&VEObjectView::BuildAll, "BuildAll", "", "makes the views of the object's bodies and joints");
  reg.Method(&VEObjectView::isVisible, "isVisible", "", "a GUI runs");
  reg.Method(&VEObjectView::ignoreSigEmit, "ignoreSigEmit", "", kIgnore);
}

TA_TYPE_REG(VESpaceView, T3DataViewPar, "view of one space", "CAT_Display") {
  reg.Method(&VESpaceView::Space, "Space", "", "the space shown");
  reg.Method(&VESpaceView::SetSpace, "SetSpace", "", "shows this space", {"sp"});
  reg.Method(&VESpaceView::BuildAll, "BuildAll", "", "makes the views of the space's static elements");
  reg.Method(&VESpaceView::isVisible, "isVisible", "", "a GUI runs");
  reg.Method(&VESpaceView::ignoreSigEmit, "ignoreSigEmit", "", kIgnore);
}

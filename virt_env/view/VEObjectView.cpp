/*
 * Turns one object into a tree of views, a child for each body and joint that is switched on.
 * BuildAll decides which children exist, and Render_pre makes the group node for them. Elements
 * switched on after a build get their view at the next one.
 */
#include "VEObjectView.h"
#include "VEBodyView.h"
#include "VEJointView.h"
#include "VEObjCarouselView.h"
#include "VEShapeParts.h"
#include "T3VEObject.h"
#include "VEWorldView.h"

#include "taMisc.h"
#include "VEObjCarousel.h"
#include "VEObject.h"

void VEObjectView::Initialize() { data_base = VEObject::StatTypeDef(); }
VEObject* VEObjectView::Object() const { return static_cast<VEObject*>(m_data); }
void VEObjectView::SetObject(VEObject* ob) { VEShapeParts::Bind(this, ob); }
bool VEObjectView::isVisible() const { return taMisc::gui_active; }
bool VEObjectView::ignoreSigEmit() const { return !taMisc::gui_active; }

void VEObjectView::BuildAll() {
  // Old child views are dropped first, so that building again does not double them. Without an
  // object the list stays empty.
  Reset();
  children.Reset();
  VEObject* ob = Object();
  if (!ob) return;
  for (int i = 0; i < ob->bodies.leaves; ++i) {
    VEBody* b = ob->bodies.Leaf(i);
    // Tested only while building: a body switched OFF later keeps its view, which draws it at a
    // tiny size.
    if (b->HasBodyFlag(VEBody::OFF)) continue;
    VEBodyView* bv;
    // A carousel is also a VEBody, so its class has to be tested at run time to give it the view
    // that knows about its switch.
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
  // The node is set before the inherited step, the same order as in the body and joint views.
  setNode(new T3VEObject(this));
  inherited::Render_pre();
}

TA_TYPE_REG(VEObjectView, T3DataViewPar, "view of one object: a group of bodies", "CAT_Display") {
  reg.Method(&VEObjectView::Object, "Object", "", "the object shown");
  reg.Method(&VEObjectView::SetObject, "SetObject", "", "shows this object", {"ob"});
  reg.Method(&VEObjectView::BuildAll, "BuildAll", "", "makes the views of the object's bodies and joints");
  reg.Method(&VEObjectView::isVisible, "isVisible", "", "a GUI runs");
  reg.Method(&VEObjectView::ignoreSigEmit, "ignoreSigEmit", "", kVEIgnoreSigHelp);
}

/*
 * Shows a carousel through the switch node that the carousel itself owns, or hands over to the
 * ordinary body view when no switch is in use. Both render steps ask UsesSwitch first and then
 * either take the body path whole or bypass it.
 */
#include "VEObjCarouselView.h"
#include "T3VEBody.h"
#include "VEWorldView.h"

#include "VEObjCarousel.h"

#include <Inventor/nodes/SoSwitch.h>

void VEObjCarouselView::Initialize() { data_base = VEObjCarousel::StatTypeDef(); }
VEObjCarousel* VEObjCarouselView::ObjCarousel() const { return static_cast<VEObjCarousel*>(m_data); }
void VEObjCarouselView::SetObjCarousel(VEObjCarousel* ob) { VEShapeParts::Bind(this, ob); }

// A true result also means the carousel is not null, which the render steps rely on when they use
// it unchecked.
bool VEObjCarouselView::UsesSwitch() const {
  VEObjCarousel* c = ObjCarousel();
  return c && c->HasBodyFlag(VEBody::FM_FILE) && c->obj_table.ptr();
}

void VEObjCarouselView::Render_pre() {
  if (!UsesSwitch()) {
    inherited::Render_pre();
    return;
  }
  VEWorldView* wv = GetWorldView();
  if (!wv || !wv->node_so()) return;
  VEObjCarousel* c = ObjCarousel();
  MakeNode();
  // MakeSwitch has to run before obj_switch is read and added to the node.
  c->MakeSwitch();
  node_so()->shapeSeparator()->addChild(c->obj_switch);
  c->obj_xform.CopyTo(node_so()->shapeTransform());
  SetDraggerPos();
  // Skips VEBodyView's version on purpose: it would call MakeNode again and replace the node just
  // filled.
  T3DataView::Render_pre();
}

void VEObjCarouselView::Render_impl() {
  if (!UsesSwitch()) {
    inherited::Render_impl();
    return;
  }
  T3DataView::Render_impl();
  T3VEBody* n = node_so();
  VEObjCarousel* c = ObjCarousel();
  if (!n) return;
  VEShapeParts::SetPose(n, c->cur_pos, c->cur_quat);
  c->obj_xform.CopyTo(n->shapeTransform());
  // The index must lie within the children, otherwise nothing is drawn: with three children, 2
  // shows the last one and 3 shows none.
  if (SoSwitch* sw = c->obj_switch)
    sw->whichChild = sw->getNumChildren() > 0 && c->cur_obj_no < sw->getNumChildren() ? c->cur_obj_no : SO_SWITCH_NONE;
  if (VEWorldView* wv = GetWorldView()) wv->ElementChanged(false);
}

TA_TYPE_REG(VEObjCarouselView, VEBodyView, "view of VEObjCarousel", "CAT_Display") {
  reg.Method(&VEObjCarouselView::ObjCarousel, "ObjCarousel", "", "the carousel shown");
  reg.Method(&VEObjCarouselView::SetObjCarousel, "SetObjCarousel", "", "shows this carousel", {"ob"});
}

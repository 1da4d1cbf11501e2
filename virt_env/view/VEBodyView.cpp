/*
 * Draws one body in the scene and carries a finished drag back into it. A full render makes a
 * fresh node and fills it with either the object file or a texture and a plain shape; a refresh
 * then rewrites pose, colour, texture and sizes through the pointers kept in parts. Those pointers
 * belong to the current node, so the two are renewed together. The drag callback runs the other
 * way, from dragger to body, and ends by asking the world view for an update.
 */
#include "VEBodyView.h"
#include "T3VEBody.h"
#include "VEWorldView.h"

#include "T3TransformBoxDragger.h"
#include "taMisc.h"
#include "VEBody.h"
#include "VEWorld.h"

#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoTransform.h>

void VEBodyView::Initialize() { data_base = VEBody::StatTypeDef(); }
VEBody* VEBodyView::Body() const { return static_cast<VEBody*>(m_data); }
T3VEBody* VEBodyView::node_so() const { return static_cast<T3VEBody*>(node_so_); }
void VEBodyView::SetBody(VEBody* ob) { VEShapeParts::Bind(this, ob); }
bool VEBodyView::isVisible() const { return taMisc::gui_active; }
bool VEBodyView::ignoreSigEmit() const { return !taMisc::gui_active; }

// A shape outside the four cases becomes NONE, for which AddShape adds nothing and SetDraggerPos
// moves nothing. The plane fields keep their defaults, since PLANE is not among the kinds chosen
// here.
VEShapeParts::Sizes VEBodyView::SizesOf(const VEBody* b) {
  VEShapeParts::Sizes s;
  switch (b->shape) {
    case VEBody::SPHERE: s.kind = VEShapeParts::SPHERE; break;
    case VEBody::CAPSULE: s.kind = VEShapeParts::CAPSULE; break;
    case VEBody::CYLINDER: s.kind = VEShapeParts::CYLINDER; break;
    case VEBody::BOX: s.kind = VEShapeParts::BOX; break;
    default: s.kind = VEShapeParts::NONE; break;
  }
  s.radius = b->radius;
  s.length = b->length;
  s.box = b->box;
  s.long_x = b->long_axis == VEBody::LONG_X;
  s.off = b->HasBodyFlag(VEBody::OFF);
  return s;
}

void VEBodyView::MakeNode() {
  VEWorldView* wv = GetWorldView();
  setNode(new T3VEBody(this, VEShapeParts::ShowDrag(this), wv ? wv->drag_size : 0.1f));
  // The old pointers lead into the node just replaced; if kept, a refresh would write to a shape
  // that is no longer shown.
  parts.Clear();
}

void VEBodyView::Render_pre() {
  VEWorldView* wv = GetWorldView();
  if (!wv || !wv->node_so()) return;   // no scene (no GUI)
  MakeNode();
  VEBody* b = Body();
  if (b) {
    T3VEBody* n = node_so();
    // The file is read only when the flag is set and a name is given; a failed read also ends in
    // the plain shape below.
    bool file = b->HasBodyFlag(VEBody::FM_FILE) && !b->obj_fname.empty() && parts.AddObjFile(n, b->obj_fname, b->obj_xform);
    if (!file) {
      // The texture must go in before the shape: in Coin a property node affects only what is
      // traversed after it.
      parts.AddTexture(n, wv, b->texture.ptr());
      parts.AddShape(n, SizesOf(b));
    }
  }
  SetDraggerPos();
  inherited::Render_pre();
}

void VEBodyView::Render_impl() {
  inherited::Render_impl();
  T3VEBody* n = node_so();
  VEBody* b = Body();
  VEWorldView* wv = GetWorldView();
  if (!n || !b || !wv) return;
  VEShapeParts::SetPose(n, b->cur_pos, b->cur_quat);
  if (b->set_color) VEShapeParts::SetMaterial(n, b->color, b->phong_color);
  else n->material()->transparency = 0.0f;
  parts.UpdateTexture(n, wv, b->texture.ptr());
  VEWorld* w = wv->World();
  wv->ElementChanged(w && (b == w->camera_0.ptr() || b == w->camera_1.ptr()));
  if (!b->IsCurShape()) return;   // shown after the next full render
  if (b->HasBodyFlag(VEBody::FM_FILE)) {
    // The flag alone is not enough: after a failed read from_file is false, and the fallback shape
    // still needs its sizes updated below.
    if (parts.from_file) {
      b->obj_xform.CopyTo(n->shapeTransform());
      // Tiny but not zero, because a zero scale gives a matrix without an inverse. It has to
      // follow CopyTo, which writes the same transform.
      if (b->HasBodyFlag(VEBody::OFF)) n->shapeTransform()->scaleFactor.setValue(1e-12f, 1e-12f, 1e-12f);
      return;
    }
  }
  parts.UpdateShape(SizesOf(b));
}

void VEBodyView::SetDraggerPos() {
  T3VEBody* n = node_so();
  VEBody* b = Body();
  if (n && b) VEShapeParts::SetDraggerPos(n->getDragger(), SizesOf(b));
}


void VEBodyView_DragFinishCB(void* data, SoDragger*) {
  auto* n = static_cast<T3VEBody*>(data);
  auto* bv = n ? dynamic_cast<VEBodyView*>(n->dataView()) : nullptr;
  VEBody* b = bv ? bv->Body() : nullptr;
  VEWorldView* wv = bv ? bv->GetWorldView() : nullptr;
  T3TransformBoxDragger* d = n ? n->getDragger() : nullptr;
  if (!b || !wv || !d) return;
  VEShapeParts::Drag g = VEShapeParts::TakeDrag(d);
  // The displacement is in the body's own frame, so it is turned into the world's with the
  // orientation the body had during the drag, before RotateAxis is applied.
  b->cur_quat.RotateVec(g.move);
  b->Translate(g.move.x, g.move.y, g.move.z, false, false);
  VEShapeParts::ScaleSizes(VEBodyView::SizesOf(b).kind, g.sx, g.sy, g.sz, b->radius, b->length, b->box, b->obj_xform);
  if (g.turned) b->RotateAxis(g.axis[0], g.axis[1], g.axis[2], g.angle, false, false);
  VEShapeParts::ToRest(n, d);
  wv->UpdateDisplay(true);
}

TA_TYPE_REG(VEBodyView, T3DataView, "view of one body", "CAT_Display") {
  reg.Method(&VEBodyView::Body, "Body", "", "the body shown");
  reg.Method(&VEBodyView::SetBody, "SetBody", "", "shows this body", {"ob"});
  reg.Method(&VEBodyView::SetDraggerPos, "SetDraggerPos", "", "set dragger position, based on shape");
  reg.Method(&VEBodyView::BuildAll, "BuildAll", "", "nothing to build: a body has no child views");
  reg.Method(&VEBodyView::isVisible, "isVisible", "", "a GUI runs");
  reg.Method(&VEBodyView::ignoreSigEmit, "ignoreSigEmit", "", kVEIgnoreSigHelp);
}

/*
 * Shows one static element of a world as a scene node and carries the user's drags back into that
 * element. Render_pre makes a new node with its texture and shape, or the shape read from an
 * object file; Render_impl then refreshes pose, material, texture and sizes on the node that is
 * there. SizesOf turns the static's fields into the sizes used for building, refreshing and
 * placing the dragger. The drag callback goes the other way: it edits the static, then has the
 * world view refresh everything from it.
 */
#include "VEStaticView.h"
#include "T3VEBody.h"
#include "VEWorldView.h"

#include "T3TransformBoxDragger.h"
#include "taMisc.h"
#include "VEStatic.h"

#include <Inventor/nodes/SoTransform.h>


void VEStaticView::Initialize() { data_base = VEStatic::StatTypeDef(); }
VEStatic* VEStaticView::Static() const { return static_cast<VEStatic*>(m_data); }
T3VEStatic* VEStaticView::node_so() const { return static_cast<T3VEStatic*>(node_so_); }
void VEStaticView::SetStatic(VEStatic* ob) { VEShapeParts::Bind(this, ob); }
bool VEStaticView::isVisible() const { return taMisc::gui_active; }
bool VEStaticView::ignoreSigEmit() const { return !taMisc::gui_active; }

VEShapeParts::Sizes VEStaticView::SizesOf(const VEStatic* st) {
  VEShapeParts::Sizes s;
  switch (st->shape) {
    case VEStatic::SPHERE: s.kind = VEShapeParts::SPHERE; break;
    case VEStatic::CAPSULE: s.kind = VEShapeParts::CAPSULE; break;
    case VEStatic::CYLINDER: s.kind = VEShapeParts::CYLINDER; break;
    case VEStatic::BOX: s.kind = VEShapeParts::BOX; break;
    case VEStatic::PLANE: s.kind = VEShapeParts::PLANE; break;
    default: s.kind = VEShapeParts::NONE; break;
  }
  s.radius = st->radius;
  s.length = st->length;
  s.box = st->box;
  s.long_x = st->long_axis == VEStatic::LONG_X;
  // The cast passes the number through unchanged, so both norm enums must give X, Y and Z the same
  // values.
  s.plane_norm = (VEShapeParts::Norm)st->plane_norm;
  s.plane_vis_size = st->plane_vis_size;
  s.off = st->HasStaticFlag(VEStatic::OFF);
  return s;
}

void VEStaticView::Render_pre() {
  VEWorldView* wv = GetWorldView();
  if (!wv || !wv->node_so()) return;
  setNode(new T3VEStatic(this, VEShapeParts::ShowDrag(this), wv->drag_size));
  // parts outlives the node, so what it kept from the last build goes before the new node is
  // filled.
  parts.Clear();
  VEStatic* st = Static();
  if (st) {
    T3VEStatic* n = node_so();
    // When AddObjFile fails, file is false and the plain shape with its texture is drawn instead.
    bool file = st->HasStaticFlag(VEStatic::FM_FILE) && !st->obj_fname.empty() &&
                parts.AddObjFile(n, st->obj_fname, st->obj_xform);
    if (!file) {
      parts.AddTexture(n, wv, st->texture.ptr());
      parts.AddShape(n, SizesOf(st));
    }
  }
  SetDraggerPos();
  inherited::Render_pre();
}

void VEStaticView::Render_impl() {
  inherited::Render_impl();
  T3VEStatic* n = node_so();
  VEStatic* st = Static();
  VEWorldView* wv = GetWorldView();
  if (!n || !st || !wv) return;
  taVector3f pos = st->pos;
  // A plane ignores pos: with NORM_Y and a plane_height of 0.5 it is placed at (0, 0.5, 0).
  if (st->shape == VEStatic::PLANE) {
    pos.SetZero();
    if (st->plane_norm == VEStatic::NORM_X) pos.x = st->plane_height;
    else if (st->plane_norm == VEStatic::NORM_Y) pos.y = st->plane_height;
    else pos.z = st->plane_height;
  }
  VEShapeParts::SetPose(n, pos, st->rot_quat);
  if (st->set_color) VEShapeParts::SetMaterial(n, st->color, st->phong_color);
  parts.UpdateTexture(n, wv, st->texture.ptr());
  wv->ElementChanged(false);
  if (!st->IsCurShape()) return;
  // The flag alone is not enough: after a failed load the node holds a plain shape, which takes
  // its sizes from UpdateShape below.
  if (st->HasStaticFlag(VEStatic::FM_FILE) && parts.from_file) {
    st->obj_xform.CopyTo(n->shapeTransform());
    if (st->HasStaticFlag(VEStatic::OFF)) n->shapeTransform()->scaleFactor.setValue(1e-12f, 1e-12f, 1e-12f);
    return;
  }
  parts.UpdateShape(SizesOf(st));
}

void VEStaticView::SetDraggerPos() {
  T3VEStatic* n = node_so();
  VEStatic* st = Static();
  if (n && st) VEShapeParts::SetDraggerPos(n->getDragger(), SizesOf(st));
}

void VEStaticView_DragFinishCB(void* data, SoDragger*) {
  auto* n = static_cast<T3VEStatic*>(data);
  auto* sv = n ? dynamic_cast<VEStaticView*>(n->dataView()) : nullptr;
  VEStatic* st = sv ? sv->Static() : nullptr;
  VEWorldView* wv = sv ? sv->GetWorldView() : nullptr;
  T3TransformBoxDragger* d = n ? n->getDragger() : nullptr;
  if (!st || !wv || !d) return;
  VEShapeParts::Drag g = VEShapeParts::TakeDrag(d);
  // The move is turned by the static's rotation as it was during the drag, so this must come
  // before RotateAxis changes it. For a static turned a quarter about z, a drag along its own x
  // moves it along the world's y.
  st->rot_quat.RotateVec(g.move);
  st->Translate(g.move.x, g.move.y, g.move.z, false);
  VEShapeParts::ScaleSizes(VEStaticView::SizesOf(st).kind, g.sx, g.sy, g.sz, st->radius, st->length, st->box, st->obj_xform);
  if (g.turned) st->RotateAxis(g.axis[0], g.axis[1], g.axis[2], g.angle, false);
  VEShapeParts::ToRest(n, d);
  wv->UpdateDisplay(true);
}

TA_TYPE_REG(VEStaticView, T3DataView, "view of one static environment element", "CAT_Display") {
  reg.Method(&VEStaticView::Static, "Static", "", "the static element shown");
  reg.Method(&VEStaticView::SetStatic, "SetStatic", "", "shows this static element", {"ob"});
  reg.Method(&VEStaticView::SetDraggerPos, "SetDraggerPos", "", "set dragger position, based on shape");
  reg.Method(&VEStaticView::BuildAll, "BuildAll", "", "nothing to build: a static has no child views");
  reg.Method(&VEStaticView::isVisible, "isVisible", "", "a GUI runs");
  reg.Method(&VEStaticView::ignoreSigEmit, "ignoreSigEmit", "", kVEIgnoreSigHelp);
}

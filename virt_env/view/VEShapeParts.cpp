/*
 * Builds and refreshes the contents of an element's node, and turns a finished drag into new
 * sizes. AddObjFile, or AddTexture followed by AddShape, fills the separator and records what went
 * in; UpdateTexture and UpdateShape later change those same nodes. The remaining helpers keep no
 * state and work on the node, view or dragger passed to them. For a drag the order is TakeDrag,
 * ScaleSizes, ToRest, since resetting the dragger loses its values.
 */
#include "VEShapeParts.h"
#include "T3VEWorld.h"
#include "VEWorldView.h"

#include "SoCapsule.h"
#include "T3ExaminerViewer.h"
#include "T3Node.h"
#include "T3TransformBoxDragger.h"
#include "taCoin.h"
#include "taColor.h"
#include "taColorPhong.h"
#include "taMisc.h"
#include "taQuaternion.h"
#include "taTransform.h"
#include "VETexture.h"
#include "VEWorld.h"

#include <Inventor/draggers/SoTransformBoxDragger.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/nodes/SoTexture2Transform.h>
#include <Inventor/nodes/SoTransform.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr float kQuarter = 1.5708f;   // as the shapes were always turned
constexpr float kGone = 1e-12f;       // the size of an element switched OFF

SoSwitch* TexSwitch(VEWorldView* wv, bool xf) {
  T3VEWorld* n = wv ? wv->node_so() : nullptr;
  return n ? (xf ? n->getTextureXformSwitch() : n->getTextureSwitch()) : nullptr;
}

// Gives -1 when there is no world or no texture, so an index of 0 or more also tells the callers
// that tex is not null.
int TexIndex(VEWorldView* wv, VETexture* tex) {
  VEWorld* w = wv ? wv->World() : nullptr;
  return w && tex ? w->textures.FindEl(tex) : -1;
}

// A plane is a cube that is thin along y, so this turns y onto the line of the normal: about z for
// NORM_X, about x for NORM_Z. NORM_Y writes a zero turn, which clears an earlier one when the
// normal changes.
void PlaneRot(SoTransform* xf, VEShapeParts::Norm n) {
  if (n == VEShapeParts::NORM_X) xf->rotation.setValue(SbVec3f(0, 0, 1), kQuarter);
  else if (n == VEShapeParts::NORM_Z) xf->rotation.setValue(SbVec3f(1, 0, 0), kQuarter);
  else xf->rotation.setValue(SbVec3f(0, 0, 1), 0.0f);
}
}  // namespace

// On failure the node and from_file are left untouched, so the caller can still add a plain shape.
bool VEShapeParts::AddObjFile(T3Node* node, const taString& fname, const taTransform& obj_xform) {
  SoSeparator* root = taCoin::ReadFile(fname);
  if (!root) {
    taMisc::Warning("object file: " + fname + " not found, reverting to shape");
    return false;
  }
  node->shapeSeparator()->addChild(root);
  obj_xform.CopyTo(node->shapeTransform());
  from_file = true;
  return true;
}

void VEShapeParts::AddTexture(T3Node* node, VEWorldView* wv, VETexture* tex) {
  const int i = TexIndex(wv, tex);
  SoSwitch* ts = TexSwitch(wv, false);
  // The switch can hold fewer nodes than the world has textures; index 2 with two children leaves
  // the element untextured.
  if (i < 0 || !ts || i >= ts->getNumChildren()) return;
  this->tex = static_cast<SoTexture2*>(ts->getChild(i));
  // The node is shared with the world's switch, not copied, so a change to that texture reaches
  // every element using it.
  node->shapeSeparator()->addChild(this->tex);
  SoSwitch* xs = TexSwitch(wv, true);
  if (tex->NeedsTransform() && xs && i < xs->getNumChildren()) {
    tex_xf = static_cast<SoTexture2Transform*>(xs->getChild(i));
    node->shapeSeparator()->addChild(tex_xf);
  }
}

// Swaps nodes only where one is already included. Replacing at the same position keeps the texture
// ahead of the shape, and the stored pointer moves on only if the old node was found, so it keeps
// matching the separator.
void VEShapeParts::UpdateTexture(T3Node* node, VEWorldView* wv, VETexture* tex) {
  SoSeparator* sep = node->shapeSeparator();
  const int i = TexIndex(wv, tex);
  SoSwitch* ts = TexSwitch(wv, false);
  SoSwitch* xs = TexSwitch(wv, true);
  auto* now = ts && i >= 0 && i < ts->getNumChildren() ? static_cast<SoTexture2*>(ts->getChild(i)) : nullptr;
  if (now && this->tex && now != this->tex) {
    int at = sep->findChild(this->tex);
    if (at >= 0) {
      sep->replaceChild(at, now);
      this->tex = now;
    }
  }
  // The index test must come before NeedsTransform, as it is what rules out a null tex.
  auto* now_xf = xs && i >= 0 && i < xs->getNumChildren() && tex->NeedsTransform()
                     ? static_cast<SoTexture2Transform*>(xs->getChild(i)) : nullptr;
  if (now_xf && tex_xf && now_xf != tex_xf) {
    int at = sep->findChild(tex_xf);
    if (at >= 0) {
      sep->replaceChild(at, now_xf);
      tex_xf = now_xf;
    }
  }
}

void VEShapeParts::AddShape(T3Node* node, const Sizes& s) {
  SoSeparator* sep = node->shapeSeparator();
  switch (s.kind) {
    case SPHERE: shape = new SoSphere; break;
    case CAPSULE:
    case CYLINDER:
      shape_rot = new SoTransform;
      // Coin's cylinder stands along y; the quarter turn about x lays it along z, the direction
      // ScaleSizes and SetDraggerPos take as the length.
      shape_rot->rotation.setValue(SbVec3f(1, 0, 0), kQuarter);
      sep->addChild(shape_rot);
      shape = s.kind == CAPSULE ? static_cast<SoNode*>(new SoCapsule) : new SoCylinder;
      break;
    case BOX: shape = new SoCube; break;
    case PLANE:
      shape_rot = new SoTransform;
      // No rotation is set here because UpdateShape below derives it from the normal.
      sep->addChild(shape_rot);
      shape = new SoCube;
      break;
    // shape stays null, which makes later UpdateShape calls do nothing.
    case NONE: return;
  }
  sep->addChild(shape);
  UpdateShape(s);
}

// The kind comes from the element as it is now, while the node may still hold the shape of an
// earlier kind. Hence the class test before each cast: on a mismatch the old sizes stay.
void VEShapeParts::UpdateShape(const Sizes& s) {
  if (!shape) return;
  auto sz = [&s](float v) { return s.off ? kGone : v; };
  switch (s.kind) {
    case SPHERE:
      if (shape->isOfType(SoSphere::getClassTypeId())) static_cast<SoSphere*>(shape)->radius = sz(s.radius);
      break;
    case CAPSULE:
      if (shape->isOfType(SoCapsule::getClassTypeId())) {
        static_cast<SoCapsule*>(shape)->radius = sz(s.radius);
        static_cast<SoCapsule*>(shape)->height = sz(s.length);
      }
      break;
    case CYLINDER:
      if (shape->isOfType(SoCylinder::getClassTypeId())) {
        static_cast<SoCylinder*>(shape)->radius = sz(s.radius);
        static_cast<SoCylinder*>(shape)->height = sz(s.length);
      }
      break;
    case BOX:
      if (shape->isOfType(SoCube::getClassTypeId())) {
        auto* c = static_cast<SoCube*>(shape);
        c->width = sz(s.box.x);
        c->height = sz(s.box.y);
        c->depth = sz(s.box.z);
      }
      break;
    case PLANE:
      if (shape->isOfType(SoCube::getClassTypeId())) {
        auto* c = static_cast<SoCube*>(shape);
        // The visible size spans the cube's x and z, leaving y as the thin side: a 10 by 4 plane
        // gets width 10, depth 4 and height 0.01. PlaneRot then turns the whole slab.
        c->width = sz(s.plane_vis_size.x);
        c->depth = sz(s.plane_vis_size.y);
        c->height = sz(0.01f);
      }
      if (shape_rot) PlaneRot(shape_rot, s.plane_norm);
      break;
    case NONE: break;
  }
}

void VEShapeParts::SetMaterial(T3Node* node, const taColor& color, const taColorPhong& phong) {
  SoMaterial* m = node->material();
  m->diffuseColor.setValue(color.r, color.g, color.b);
  // Alpha is opacity and Coin wants the reverse: an alpha of 0.25 gives a transparency of 0.75.
  m->transparency = 1.0f - color.a;
  const taColor amb = phong.GetAmbient(color);
  const taColor spec = phong.GetSpecular();
  m->ambientColor.setValue(amb.r, amb.g, amb.b);
  m->specularColor.setValue(spec.r, spec.g, spec.b);
  m->shininess = phong.shininess;
}

// Puts the dragger at a corner of the element's bounds, so it must be called again when sizes
// change. A box of 2 by 4 by 6 gives (-1, -2, 3); a capsule of radius 0.1 and length 1 gives
// (-0.1, -0.1, 0.5), or (-0.1, 0.1, -0.5) with long_x.
void VEShapeParts::SetDraggerPos(T3TransformBoxDragger* d, const Sizes& s) {
  if (!d) return;
  SoTransform* xf = d->xform();
  switch (s.kind) {
    case SPHERE: xf->translation.setValue(-s.radius, -s.radius, s.radius); break;
    case CAPSULE:
    case CYLINDER:
      if (s.long_x) xf->translation.setValue(-s.radius, s.radius, -0.5f * s.length);
      else xf->translation.setValue(-s.radius, -s.radius, 0.5f * s.length);
      break;
    case BOX: xf->translation.setValue(-0.5f * s.box.x, -0.5f * s.box.y, 0.5f * s.box.z); break;
    default: break;
  }
}

void VEShapeParts::SetPose(T3Node* node, const taVector3f& pos, const taQuaternion& q) {
  SoTransform* xf = node->transform();
  xf->translation.setValue(pos.x, pos.y, pos.z);
  // Coin takes the scalar part last.
  xf->rotation.setValue((float)q.x, (float)q.y, (float)q.z, (float)q.w);
}

VEWorldView* VEShapeParts::WorldViewOf(const T3DataView* v) {
  return v ? static_cast<VEWorldView*>(v->GetParentOfType(VEWorldView::StatTypeDef())) : nullptr;
}

// Binding the same object again does nothing, not even a rename. A null object clears the data but
// leaves the name.
void VEShapeParts::Bind(T3DataView* v, taBase* ob) {
  if (!v || v->data() == ob) return;
  v->SetData(ob);
  if (ob && !v->name.contains(ob->GetName())) v->SetName(ob->GetName());
}

// v must not be null here, although WorldViewOf accepts that. The body view asks only while making
// its node, so a change of interaction mode shows at its next full render.
bool VEShapeParts::ShowDrag(const T3DataView* v) {
  VEWorldView* wv = WorldViewOf(v);
  T3ExaminerViewer* vw = v->GetViewer();
  return wv && wv->drag_objs && vw && vw->interactionModeOn();
}

void VEShapeParts::ScaleSizes(Kind kind, float sx, float sy, float sz, float& radius, float& length, taVector3f& box,
                              taTransform& obj_xform) {
  // Applies only when all three are small: (0.05, 0.05, 0.05) becomes 0.1 each, but (0.05, 1, 1)
  // is kept.
  if (sx < 0.1f && sy < 0.1f && sz < 0.1f) sx = sy = sz = 0.1f;
  // The finite test is needed because std::max would pass a NaN through, such as the square root
  // of a negative product.
  auto floor = [](float v) { return std::isfinite(v) ? std::max(v, kMinSize) : kMinSize; };
  switch (kind) {
    // The cube root keeps the volume change of the drag: factors (8, 1, 1) double the radius. The
    // square root below does the same for a cross-section, where x and y factors of 4 and 1 double
    // it.
    case SPHERE: radius = floor(radius * std::cbrt(sx * sy * sz)); break;
    case CAPSULE:
    case CYLINDER:
      length = floor(length * sz);
      radius = floor(radius * std::sqrt(sx * sy));
      break;
    case BOX:
      box.x = floor(box.x * sx);
      box.y = floor(box.y * sy);
      box.z = floor(box.z * sz);
      break;
    default: break;
  }
  // Done for every kind, so the object file's scale follows the drag even while a plain shape is
  // shown.
  obj_xform.scale.x = floor(obj_xform.scale.x * sx);
  obj_xform.scale.y = floor(obj_xform.scale.y * sy);
  obj_xform.scale.z = floor(obj_xform.scale.z * sz);
}

VEShapeParts::Drag VEShapeParts::TakeDrag(T3TransformBoxDragger* d) {
  SoTransformBoxDragger* bd = d->dragger();
  Drag g;
  const SbVec3f t = bd->translation.getValue();
  g.move.SetXYZ(t[0], t[1], t[2]);
  const SbVec3f s = bd->scaleFactor.getValue();
  g.sx = s[0];
  g.sy = s[1];
  g.sz = s[2];
  SbVec3f ax;
  bd->rotation.getValue().getValue(ax, g.angle);
  for (int i = 0; i < 3; ++i) g.axis[i] = ax[i];
  // An exact comparison works because an untouched dragger reports precisely this axis and angle.
  g.turned = !(ax == SbVec3f(0, 0, 1) && g.angle == 0.0f);
  return g;
}

void VEShapeParts::ToRest(T3Node* node, T3TransformBoxDragger* d) {
  d->resetDragger();
  SoTransform* xf = node->shapeTransform();
  // The drag now lives in the element's own sizes. A scale left here would count twice: a radius
  // of 1 dragged to 2 would be drawn as 4.
  xf->scaleFactor.setValue(1, 1, 1);
  xf->rotation.setValue(SbRotation::identity());
  xf->translation.setValue(0, 0, 0);
}

/*
 * Draws one joint as a simple red marker placed relative to body1. A full render picks the Coin
 * shape from the joint type, and a refresh moves it, resizes it and turns it along the joint's
 * axes. Both steps share shape_ and axis_xf_, which point into the current node. When joint_type
 * no longer equals created_joint_type, a refresh leaves size and orientation alone, because the
 * shape in the node may belong to another type.
 */
#include "VEJointView.h"
#include "T3VEBody.h"
#include "VEShapeParts.h"
#include "VEWorldView.h"

#include "taMisc.h"
#include "VEBody.h"
#include "VEJoint.h"

#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoTransform.h>

void VEJointView::Initialize() { data_base = VEJoint::StatTypeDef(); }
VEJoint* VEJointView::Joint() const { return static_cast<VEJoint*>(m_data); }
T3VEJoint* VEJointView::node_so() const { return static_cast<T3VEJoint*>(node_so_); }
void VEJointView::SetJoint(VEJoint* ob) { VEShapeParts::Bind(this, ob); }
bool VEJointView::isVisible() const { return taMisc::gui_active; }
bool VEJointView::ignoreSigEmit() const { return !taMisc::gui_active; }

void VEJointView::Render_pre() {
  VEWorldView* wv = VEShapeParts::WorldViewOf(this);
  // With joints hidden no node is made, so switching show_joints on takes a full render before
  // this joint appears.
  if (!wv || !wv->node_so() || !wv->show_joints) return;
  setNode(new T3VEJoint(this, false, wv->drag_size));
  shape_ = nullptr;
  // Null here also tells the code below that no pair of rods has been built.
  axis_xf_[0] = axis_xf_[1] = nullptr;
  VEJoint* j = Joint();
  if (j && j->body1.ptr()) {
    SoSeparator* sep = node_so()->shapeSeparator();
    switch (j->joint_type) {
      case VEJoint::BALL: shape_ = new SoSphere; break;
      case VEJoint::HINGE:
      case VEJoint::SLIDER: shape_ = new SoCylinder; break;
      case VEJoint::UNIVERSAL:
      case VEJoint::HINGE2:
        shape_ = new SoCylinder;
        // Both rods share one cylinder node, so a single size update serves both. Each has its own
        // separator, which keeps the first rod's turn from adding to the second's.
        for (SoTransform*& xf : axis_xf_) {
          auto* s = new SoSeparator;
          xf = new SoTransform;
          s->addChild(xf);
          s->addChild(shape_);
          sep->addChild(s);
        }
        break;
      case VEJoint::FIXED: shape_ = new SoCube; break;
      default: break;
    }
    // The two-rod case has already put the shape under its own separators; adding it here would
    // draw a third, unturned rod.
    if (shape_ && !axis_xf_[0]) sep->addChild(shape_);
    UpdateSizes();
  }
  // Forced, because the shape was just built from joint_type and fits it even if
  // created_joint_type differs.
  FixOrientation(true);
  SetDraggerPos();
  inherited::Render_pre();
}

// Goes by the node's actual class, not the joint type, so the casts hold even after the type
// changes. With vis_size 0.5 a ball gets radius 0.25, a rod radius 0.05 and height 0.5, and a cube
// sides of 0.05.
void VEJointView::UpdateSizes() {
  VEJoint* j = Joint();
  if (!shape_ || !j) return;
  const float v = j->vis_size;
  if (shape_->isOfType(SoSphere::getClassTypeId())) {
    static_cast<SoSphere*>(shape_)->radius = 0.5f * v;
  } else if (shape_->isOfType(SoCylinder::getClassTypeId())) {
    static_cast<SoCylinder*>(shape_)->radius = 0.1f * v;
    static_cast<SoCylinder*>(shape_)->height = v;
  } else if (shape_->isOfType(SoCube::getClassTypeId())) {
    auto* c = static_cast<SoCube*>(shape_);
    c->width = c->height = c->depth = 0.1f * v;
  }
}

void VEJointView::Render_impl() {
  inherited::Render_impl();
  VEWorldView* wv = VEShapeParts::WorldViewOf(this);
  T3VEJoint* n = node_so();
  VEJoint* j = Joint();
  if (!wv || !wv->show_joints || !n || !j || !j->body1.ptr()) return;
  VEBody* b1 = j->body1.ptr();
  // Works on a copy of the anchor, turned first and then shifted. With body1 at (1, 0, 0) and a
  // quarter turn about z, the anchor (0.5, 0, 0) becomes (0, 0.5, 0) and the marker sits at (1,
  // 0.5, 0).
  taVector3f a = j->anchor;
  b1->cur_quat_raw.RotateVec(a);
  a += b1->cur_pos;
  n->transform()->translation.setValue(a.x, a.y, a.z);
  n->material()->diffuseColor.setValue(1.0f, 0.0f, 0.0f);
  n->material()->transparency = 0.5f;
  if (j->joint_type == j->created_joint_type) UpdateSizes();
  FixOrientation(false);
  wv->ElementChanged(false);
}

void VEJointView::FixOrientation(bool force) {
  T3VEJoint* n = node_so();
  VEJoint* j = Joint();
  if (!n || !j) return;
  if (!force && j->joint_type != j->created_joint_type) return;
  const SbVec3f y(0, 1, 0);   // Coin draws cylinders along y
  auto onto = [](const taVector3f& v) { return SbVec3f(v.x, v.y, v.z); };
  switch (j->joint_type) {
    case VEJoint::HINGE:
    case VEJoint::SLIDER:
      // The rotation is the one that takes y onto the axis: for axis (1, 0, 0), a quarter turn
      // about z. A lone rod uses the node's shape transform, while paired rods need a transform
      // each.
      n->shapeTransform()->rotation.setValue(SbRotation(y, onto(j->axis)));
      break;
    case VEJoint::UNIVERSAL:
    case VEJoint::HINGE2:
      // The pair is missing when no shape was built, as for a joint without body1.
      if (axis_xf_[0] && axis_xf_[1]) {
        axis_xf_[0]->rotation.setValue(SbRotation(y, onto(j->axis)));
        axis_xf_[1]->rotation.setValue(SbRotation(y, onto(j->axis2)));
      }
      break;
    default: break;
  }
}

TA_TYPE_REG(VEJointView, T3DataView, "view of one joint", "CAT_Display") {
  reg.Method(&VEJointView::Joint, "Joint", "", "the joint shown");
  reg.Method(&VEJointView::SetJoint, "SetJoint", "", "shows this joint", {"ob"});
  reg.Method(&VEJointView::SetDraggerPos, "SetDraggerPos", "", "set dragger position, based on shape");
  reg.Method(&VEJointView::FixOrientation, "FixOrientation", "", "fix the orientation of joint", {"force"}, {"false"});
  reg.Method(&VEJointView::BuildAll, "BuildAll", "", "nothing to build: a joint has no child views");
  reg.Method(&VEJointView::isVisible, "isVisible", "", "a GUI runs");
  reg.Method(&VEJointView::ignoreSigEmit, "ignoreSigEmit", "", kVEIgnoreSigHelp);
}

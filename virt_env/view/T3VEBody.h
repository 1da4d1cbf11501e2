#pragma once
// T3VEBody, T3VEJoint, T3VEStatic: the scene nodes of bodies, joints and static elements.
// The views fill the node transform (the element's pose), the shape transform, material and
// shape separator. With show_drag a position dragger sits before the shape separator: the
// node transform places it with the element, and the shape transform follows the dragger's
// translation, rotation and scale while the user drags; letting go calls the view's finish
// handler, which writes the new pose and size into the body or static (a joint's does
// nothing). The dragger sits in a switch, so camera images can leave it out.

#include "T3NodeLeaf.h"

class SoDragger;
class SoSwitch;
class T3TransformBoxDragger;

// the finish handlers of the body and static views (data: the node)
void VEBodyView_DragFinishCB(void* data, SoDragger* dragger);
void VEStaticView_DragFinishCB(void* data, SoDragger* dragger);

class T3VEBody : public T3NodeLeaf {
  SO_NODE_HEADER(T3VEBody);
 public:
  static void initClass();
  explicit T3VEBody(T3DataView* dv = nullptr, bool show_drag = false, float drag_size = 0.1f);
  bool show_drag;
  T3TransformBoxDragger* getDragger() const { return drag_; }   // my position dragger
  void setDraggerShown(bool on);
 protected:
  ~T3VEBody() override = default;
  T3TransformBoxDragger* drag_ = nullptr;
  SoSwitch* drag_sw_ = nullptr;
};

class T3VEJoint : public T3NodeLeaf {
  SO_NODE_HEADER(T3VEJoint);
 public:
  static void initClass();
  explicit T3VEJoint(T3DataView* dv = nullptr, bool show_drag = false, float drag_size = 0.1f);
  bool show_drag;
  T3TransformBoxDragger* getDragger() const { return drag_; }
  void setDraggerShown(bool on);
 protected:
  ~T3VEJoint() override = default;
  T3TransformBoxDragger* drag_ = nullptr;
  SoSwitch* drag_sw_ = nullptr;
};

class T3VEStatic : public T3NodeLeaf {
  SO_NODE_HEADER(T3VEStatic);
 public:
  static void initClass();
  explicit T3VEStatic(T3DataView* dv = nullptr, bool show_drag = false, float drag_size = 0.1f);
  bool show_drag;
  T3TransformBoxDragger* getDragger() const { return drag_; }
  void setDraggerShown(bool on);
 protected:
  ~T3VEStatic() override = default;
  T3TransformBoxDragger* drag_ = nullptr;
  SoSwitch* drag_sw_ = nullptr;
};

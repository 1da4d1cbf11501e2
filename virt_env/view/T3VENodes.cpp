// The scene nodes of the world views: their Coin statics and construction.
#include "T3VEBody.h"
#include "T3VEObject.h"
#include "T3VESpace.h"
#include "T3VEWorld.h"
#include "T3TransformBoxDragger.h"

#include <Inventor/draggers/SoTransformBoxDragger.h>
#include <Inventor/annex/FXViz/nodes/SoShadowGroup.h>
#include <Inventor/annex/FXViz/nodes/SoShadowStyle.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTransform.h>

// Defines the static type data that SO_NODE_HEADER declares in each class; a new node class needs
// its line here as well as an initClass.
SO_NODE_SOURCE(T3VEWorld);
SO_NODE_SOURCE(T3VEObject);
SO_NODE_SOURCE(T3VESpace);
SO_NODE_SOURCE(T3VEBody);
SO_NODE_SOURCE(T3VEJoint);
SO_NODE_SOURCE(T3VEStatic);

// Registers the class with Coin under its parent's type. The parent class must be initialized
// before this runs, and this must run before the first node of the class is constructed.
void T3VEWorld::initClass() { SO_NODE_INIT_CLASS(T3VEWorld, T3NodeParent, "T3NodeParent"); }
void T3VEObject::initClass() { SO_NODE_INIT_CLASS(T3VEObject, T3NodeParent, "T3NodeParent"); }
void T3VESpace::initClass() { SO_NODE_INIT_CLASS(T3VESpace, T3NodeParent, "T3NodeParent"); }
void T3VEBody::initClass() { SO_NODE_INIT_CLASS(T3VEBody, T3NodeLeaf, "T3NodeLeaf"); }
void T3VEJoint::initClass() { SO_NODE_INIT_CLASS(T3VEJoint, T3NodeLeaf, "T3NodeLeaf"); }
void T3VEStatic::initClass() { SO_NODE_INIT_CLASS(T3VEStatic, T3NodeLeaf, "T3NodeLeaf"); }

// ---------------------------------------------------------------- world

T3VEWorld::T3VEWorld(T3DataView* dv) : T3NodeParent(dv) {
  // Has to come before the rest of the body, since it sets up the node's Coin type and field data.
  // The child nodes made below are held by the scene graph through addChild; the members are plain
  // pointers to them.
  SO_NODE_CONSTRUCTOR(T3VEWorld);
  camera_switch_ = new SoSwitch;
  camera_switch_->whichChild = SO_SWITCH_NONE;
  addChild(camera_switch_);
  sun_light_ = new SoDirectionalLight;
  // Coin applies a light to what is traversed after it, so the sun has to be added ahead of the
  // shadow group to light the objects in it.
  sun_light_->on = false;
  addChild(sun_light_);
  shadow_group_ = new SoShadowGroup;
  shadow_group_->isActive = false;
  addChild(shadow_group_);
  cam_light_ = new SoDirectionalLight;
  cam_light_->on = false;
  shadow_group_->addChild(cam_light_);
  light_group_ = new SoGroup;
  shadow_group_->addChild(light_group_);
  texture_switch_ = new SoSwitch;
  // With no child selected, the nodes stored here are kept alive by the switch but are not
  // traversed from this place.
  texture_switch_->whichChild = SO_SWITCH_NONE;
  shadow_group_->addChild(texture_switch_);
  texture_xform_switch_ = new SoSwitch;
  texture_xform_switch_->whichChild = SO_SWITCH_NONE;
  shadow_group_->addChild(texture_xform_switch_);
  // The style affects only the nodes that follow it within the group, so it must be added before
  // the separator of the objects.
  auto* style = new SoShadowStyle;
  style->style = SoShadowStyle::CASTS_SHADOW_AND_SHADOWED;
  shadow_group_->addChild(style);
  // Called last so that the separator ends up behind the lights, switches and style, all of which
  // then apply to its contents.
  childNodes();
}

// Creates the separator on the first call and returns the same one afterwards. It needs
// shadow_group_, so the constructor may not call it before that group exists.
SoSeparator* T3VEWorld::childNodes() {
  if (!child_nodes_ve_) {
    child_nodes_ve_ = new SoSeparator;
    child_nodes_ve_->setName("childNodes");
    shadow_group_->addChild(child_nodes_ve_);
  }
  return child_nodes_ve_;
}

void T3VEWorld::setSunLightOn(bool on) { sun_light_->on = on; }
void T3VEWorld::setSunLightDir(float x, float y, float z) { sun_light_->direction.setValue(x, y, z); }
void T3VEWorld::setCamLightOn(bool on) { cam_light_->on = on; }
void T3VEWorld::setCamLightDir(float x, float y, float z) { cam_light_->direction.setValue(x, y, z); }

// All settings are written even when on is false, so they are already in place once shadows are
// switched on.
void T3VEWorld::setShadows(bool on, float precision, float quality, float smoothing, float near_radius,
                           float far_radius, float threshold, float epsilon) {
  shadows_ = on;
  shadow_group_->isActive = on;
  shadow_group_->precision = precision;
  shadow_group_->quality = quality;
  shadow_group_->smoothBorder = smoothing;
  shadow_group_->visibilityNearRadius = near_radius;
  shadow_group_->visibilityRadius = far_radius;   // Coin's name for the far radius
  shadow_group_->threshold = threshold;
  shadow_group_->epsilon = epsilon;
}

T3VEObject::T3VEObject(T3DataView* dv) : T3NodeParent(dv) { SO_NODE_CONSTRUCTOR(T3VEObject); }
T3VESpace::T3VESpace(T3DataView* dv) : T3NodeParent(dv) { SO_NODE_CONSTRUCTOR(T3VESpace); }

// ---------------------------------------------------------------- leaves

namespace {
// Gives joints a valid callback to register: their shape still follows the dragger, but letting go
// writes nothing back.
void NoFinish(void*, SoDragger*) {}

// the dragger of sizes s, 0.6 s and 0.5 s before the shape separator, driving the shape
// transform
T3TransformBoxDragger* MakeDragger(T3Node* node, float s, SoDraggerCB* finish, SoSwitch*& sw) {
  // For s = 0.1 the three sizes are 0.1, 0.06 and 0.05.
  auto* d = new T3TransformBoxDragger(s, 0.6f * s, 0.5f * s);
  SoTransform* xf = node->shapeTransform();
  SoTransformBoxDragger* bd = d->dragger();
  // These field connections make the shape transform follow the dragger without a motion callback.
  // While they hold, the dragger is the source of all three fields, so a value set directly on the
  // transform lasts only until the dragger next changes.
  xf->translation.connectFrom(&bd->translation);
  xf->rotation.connectFrom(&bd->rotation);
  xf->scaleFactor.connectFrom(&bd->scaleFactor);
  // The node itself is the callback data; the finish handlers get it as a void pointer, so it must
  // be of the type that the chosen handler expects.
  d->addFinishCallback(finish, node);
  sw = new SoSwitch;
  // The dragger is the only child, so index 0 shows it from the start. sw refers to the caller's
  // drag_sw_, which setDraggerShown uses later.
  sw->whichChild = 0;
  sw->addChild(d);
  node->insertChildBefore(sw, node->shapeSeparator());
  return d;
}

// sw is null for a node built without show_drag, and the call then does nothing. Hiding deselects
// the dragger but keeps it and its connections, so it comes back in the same state.
void ShowDragger(SoSwitch* sw, bool on) {
  if (sw) sw->whichChild = on ? 0 : SO_SWITCH_NONE;
}
}  // namespace

T3VEBody::T3VEBody(T3DataView* dv, bool show_drag_, float drag_size) : T3NodeLeaf(dv), show_drag(show_drag_) {
  SO_NODE_CONSTRUCTOR(T3VEBody);
  // Without show_drag both drag_ and drag_sw_ stay null, so callers of getDragger must expect
  // null. show_drag is only read here: changing it later neither adds nor removes a dragger.
  if (show_drag) drag_ = MakeDragger(this, drag_size, &VEBodyView_DragFinishCB, drag_sw_);
}

T3VEJoint::T3VEJoint(T3DataView* dv, bool show_drag_, float drag_size) : T3NodeLeaf(dv), show_drag(show_drag_) {
  SO_NODE_CONSTRUCTOR(T3VEJoint);
  if (show_drag) drag_ = MakeDragger(this, drag_size, &NoFinish, drag_sw_);
}

T3VEStatic::T3VEStatic(T3DataView* dv, bool show_drag_, float drag_size) : T3NodeLeaf(dv), show_drag(show_drag_) {
  SO_NODE_CONSTRUCTOR(T3VEStatic);
  if (show_drag) drag_ = MakeDragger(this, drag_size, &VEStaticView_DragFinishCB, drag_sw_);
}

void T3VEBody::setDraggerShown(bool on) { ShowDragger(drag_sw_, on); }

void T3VEJoint::setDraggerShown(bool on) { ShowDragger(drag_sw_, on); }

void T3VEStatic::setDraggerShown(bool on) { ShowDragger(drag_sw_, on); }

/*
 * Assembles the capsule from an open cylinder and one sphere that is added twice, with a
 * translation before each use. Since translations add up within the separator, the second starts
 * from the top cap.
 */
#include "SoCapsule.h"

#include <Inventor/misc/SoNotification.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoTranslation.h>

#include <algorithm>

SO_NODE_SOURCE(SoCapsule);

void SoCapsule::initClass() { SO_NODE_INIT_CLASS(SoCapsule, SoSeparator, "Separator"); }

SoCapsule::SoCapsule() {
  SO_NODE_CONSTRUCTOR(SoCapsule);
  SO_NODE_ADD_FIELD(radius, (1.0f));
  SO_NODE_ADD_FIELD(height, (2.0f));
  body_ = new SoCylinder;
  body_->parts = SoCylinder::SIDES;   // the caps close it
  cap_ = new SoSphere;
  top_ = new SoTranslation;
  bottom_ = new SoTranslation;
  addChild(body_);
  addChild(top_);
  addChild(cap_);
  addChild(bottom_);
  addChild(cap_);
  updateParts();
}

void SoCapsule::updateParts() {
  const float r = std::max(radius.getValue(), 0.0f);
  // With radius 1 and height 5 this is 3: the caps are centred at 1.5 and 1.5 - 3 = -1.5, and the
  // ends lie at 2.5 and -2.5.
  const float mid = std::max(height.getValue() - 2.0f * r, 0.0f);   // the cylinder between the caps
  // Setting a field sends a notification even for an equal value, so only real changes are
  // written.
  if (body_->radius.getValue() != r) body_->radius = r;
  if (body_->height.getValue() != mid) body_->height = mid;
  if (cap_->radius.getValue() != r) cap_->radius = r;
  const SbVec3f up(0.0f, 0.5f * mid, 0.0f), down(0.0f, -mid, 0.0f);
  if (top_->translation.getValue() != up) top_->translation = up;
  if (bottom_->translation.getValue() != down) bottom_->translation = down;
}

void SoCapsule::notify(SoNotList* list) {
  SoField* f = list ? list->getLastField() : nullptr;
  if (f == &radius || f == &height) updateParts();
  SoSeparator::notify(list);
}

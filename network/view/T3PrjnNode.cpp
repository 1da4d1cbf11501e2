#include "T3PrjnNode.h"

#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoTransform.h>

#include <algorithm>

SO_NODE_SOURCE(T3PrjnNode);

void T3PrjnNode::initClass() { SO_NODE_INIT_CLASS(T3PrjnNode, T3NodeParent, "T3NodeParent"); }

T3PrjnNode::T3PrjnNode(T3DataView* view, bool projected_, float rad_)
    : T3NodeParent(view), projected(projected_), rad(rad_) {
  SO_NODE_CONSTRUCTOR(T3PrjnNode);
  init();
}

void T3PrjnNode::init() {
  complexity_ = new SoComplexity;
  complexity_->value = 0.1f;
  rotation_xf_ = new SoTransform;
  line_xf_ = new SoTransform;
  line_ = new SoCylinder;
  line_->radius = rad;
  head_xf_ = new SoTransform;
  head_material_ = new SoMaterial;
  head_material_->diffuseColor.setValue(1.0f, 0.8f, 0.0f);
  head_material_->transparency = projected ? 0.5f : 0.8f;
  head_ = new SoCone;
  head_->height = 6 * rad;
  head_->bottomRadius = 4 * rad;
  shape_sep_->addChild(complexity_);
  shape_sep_->addChild(rotation_xf_);
  shape_sep_->addChild(line_xf_);
  shape_sep_->addChild(line_);
  shape_sep_->addChild(head_xf_);
  shape_sep_->addChild(head_material_);
  shape_sep_->addChild(head_);
}

void T3PrjnNode::setEndPoint(const SbVec3f& dest) {
  const float len = std::max(dest.length() - 6 * rad, rad);
  line_->height = len;
  rotation_xf_->rotation.setValue(SbRotation(SbVec3f(0, 1, 0), dest));
  line_xf_->translation.setValue(0, len / 2, 0);
  head_xf_->translation.setValue(0, 3 * rad + len / 2, 0);
}

void T3PrjnNode::setArrowColor(const SbColor& color, float trans) {
  head_material_->diffuseColor = color;
  head_material_->transparency = trans;
}

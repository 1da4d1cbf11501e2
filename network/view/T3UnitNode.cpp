#include "T3UnitNode.h"
#include "T3UnitNode_Block.h"
#include "T3UnitNode_Circle.h"
#include "T3UnitNode_Cylinder.h"
#include "T3UnitNode_Rect.h"

#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoTransform.h>

#include <algorithm>
#include <cmath>

SO_NODE_ABSTRACT_SOURCE(T3UnitNode);
SO_NODE_SOURCE(T3UnitNode_Circle);
SO_NODE_SOURCE(T3UnitNode_Rect);
SO_NODE_SOURCE(T3UnitNode_Block);
SO_NODE_SOURCE(T3UnitNode_Cylinder);

void T3UnitNode::initClass() { SO_NODE_INIT_ABSTRACT_CLASS(T3UnitNode, T3NodeLeaf, "T3NodeLeaf"); }
void T3UnitNode_Circle::initClass() { SO_NODE_INIT_CLASS(T3UnitNode_Circle, T3UnitNode, "T3UnitNode"); }
void T3UnitNode_Rect::initClass() { SO_NODE_INIT_CLASS(T3UnitNode_Rect, T3UnitNode, "T3UnitNode"); }
void T3UnitNode_Block::initClass() { SO_NODE_INIT_CLASS(T3UnitNode_Block, T3UnitNode, "T3UnitNode"); }
void T3UnitNode_Cylinder::initClass() { SO_NODE_INIT_CLASS(T3UnitNode_Cylinder, T3UnitNode, "T3UnitNode"); }

T3UnitNode::T3UnitNode(T3DataView* view, float, float, float, float spacing_, float disp_scale_)
    : T3NodeLeaf(view), spacing(spacing_), disp_scale(disp_scale_) {
  SO_NODE_CONSTRUCTOR(T3UnitNode);
}

void T3UnitNode::setAppearance(float act, const T3Color& color, float max_z, float trans) {
  bool invalid = !std::isfinite(act);
  act = invalid ? 0.0f : std::clamp(act, -1.0f, 1.0f);
  setAppearance_impl(act, color, max_z, trans, invalid);
}

void T3UnitNode::setAppearance_impl(float act, const T3Color& color, float, float trans, bool) {
  material()->diffuseColor = color;
  material()->transparency = (1.0f - std::fabs(act)) * trans;
}

bool T3UnitNode::picked() const {
  for (int i = 0; i < shape_sep_->getNumChildren(); ++i)
    if (shape_sep_->getChild(i)->getName() == "drawStyle") return true;
  return false;
}

void T3UnitNode::setPicked(bool value) {
  int at = -1;
  for (int i = 0; i < shape_sep_->getNumChildren() && at < 0; ++i)
    if (shape_sep_->getChild(i)->getName() == "drawStyle") at = i;
  if (value && at < 0) {
    auto* ds = new SoDrawStyle;
    ds->setName("drawStyle");
    ds->style = SoDrawStyle::LINES;
    shape_sep_->insertChild(ds, shape_sep_->findChild(material()) + 1);
  } else if (!value && at >= 0) {
    shape_sep_->removeChild(at);
  }
}

void T3UnitNode::setDefaultCaptionTransform() {
  if (SoAsciiText* t = captionNode(false)) t->justification = SoAsciiText::CENTER;
  transformCaption(0, 0, 0);
}

namespace {
// the shape sizes of a unit cell (the constructors' formulas)
float CellW(float spacing, float max_x, float ds) { return (1.0f - spacing) / max_x * ds; }
float CellR(float spacing, float max_x, float max_y, float ds) {
  return (0.5f - spacing) / std::max(max_x, max_y) * ds;
}
// blocks and cylinders: height by |act|, the bottom (positive) or top (negative) stays on
// the layer plane
void SetHeight(SoTransform* xf, float act, float max_z, float& height) {
  height = (std::fabs(act) * (T3UnitNode::max_height - T3UnitNode::base_height) + T3UnitNode::base_height) / max_z;
  SbVec3f t = xf->translation.getValue();
  t[1] = (T3UnitNode::max_height - T3UnitNode::base_height) * act * 0.5f / max_z;
  xf->translation.setValue(t);
}
}  // namespace

T3UnitNode_Circle::T3UnitNode_Circle(T3DataView* view, float max_x, float max_y, float max_z, float sp, float ds)
    : T3UnitNode(view, max_x, max_y, max_z, sp, ds) {
  SO_NODE_CONSTRUCTOR(T3UnitNode_Circle);
  shape = new SoCylinder;
  shape->radius = CellR(sp, max_x, max_y, ds);
  shape->height = 0.01f;
  shape_sep_->addChild(shape);
  setAppearance(0, T3Color(0.25f, 0.25f, 0.25f), 100, 0);
}

T3UnitNode_Rect::T3UnitNode_Rect(T3DataView* view, float max_x, float max_y, float max_z, float sp, float ds)
    : T3UnitNode(view, max_x, max_y, max_z, sp, ds) {
  SO_NODE_CONSTRUCTOR(T3UnitNode_Rect);
  shape = new SoCube;
  shape->width = CellW(sp, max_x, ds);
  shape->depth = CellW(sp, max_y, ds);
  shape->height = 0.01f;
  shape_sep_->addChild(shape);
  setAppearance(0, T3Color(0.25f, 0.25f, 0.25f), 100, 0);
}

T3UnitNode_Block::T3UnitNode_Block(T3DataView* view, float max_x, float max_y, float max_z, float sp, float ds)
    : T3UnitNode(view, max_x, max_y, max_z, sp, ds) {
  SO_NODE_CONSTRUCTOR(T3UnitNode_Block);
  shape = new SoCube;
  shape->width = CellW(sp, max_x, ds);
  shape->depth = CellW(sp, max_y, ds);
  shape_sep_->addChild(shape);
  setAppearance(0, T3Color(0.25f, 0.25f, 0.25f), 100, 0);
}

void T3UnitNode_Block::setAppearance_impl(float act, const T3Color& color, float max_z, float trans, bool inv) {
  float h;
  SetHeight(transform(), act, max_z, h);
  shape->height = h;
  T3UnitNode::setAppearance_impl(act, color, max_z, trans, inv);
}

T3UnitNode_Cylinder::T3UnitNode_Cylinder(T3DataView* view, float max_x, float max_y, float max_z, float sp, float ds)
    : T3UnitNode(view, max_x, max_y, max_z, sp, ds) {
  SO_NODE_CONSTRUCTOR(T3UnitNode_Cylinder);
  shape = new SoCylinder;
  shape->radius = CellR(sp, max_x, max_y, ds);
  shape_sep_->addChild(shape);
  setAppearance(0, T3Color(0.25f, 0.25f, 0.25f), 100, 0);
}

void T3UnitNode_Cylinder::setAppearance_impl(float act, const T3Color& color, float max_z, float trans, bool inv) {
  float h;
  SetHeight(transform(), act, max_z, h);
  shape->height = h;
  T3UnitNode::setAppearance_impl(act, color, max_z, trans, inv);
}

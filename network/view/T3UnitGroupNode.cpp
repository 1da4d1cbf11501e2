#include "T3UnitGroupNode.h"

#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/nodes/SoCallback.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoIndexedTriangleStripSet.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoVertexProperty.h>

#include <GL/gl.h>
#include <cmath>

SO_NODE_SOURCE(T3UnitGroupNode);

void T3UnitGroupNode::initClass() { SO_NODE_INIT_CLASS(T3UnitGroupNode, T3NodeParent, "T3NodeParent"); }

T3UnitGroupNode::T3UnitGroupNode(T3DataView* view, bool no_units_) : T3NodeParent(view), no_units(no_units_) {
  SO_NODE_CONSTRUCTOR(T3UnitGroupNode);
  if (no_units) {
    // the blocks show the scale's colours as they are (no shading that would shift them)
    auto* lm = new SoLightModel;
    lm->model = SoLightModel::BASE_COLOR;
    shape_sep_->addChild(lm);
    shape_ = new SoIndexedTriangleStripSet;
    vtx_prop_ = new SoVertexProperty;
    shape_->vertexProperty = vtx_prop_;
    shape_sep_->addChild(shape_);
  } else {
    auto* cb = new SoCallback;
    cb->setCallback(&T3UnitGroupNode::shapeCallback, this);
    insertChild(cb, findChild(shape_sep_));
  }
  snap_bord_sep_ = new SoSeparator;
  snap_bord_draw_ = new SoDrawStyle;
  snap_bord_set_ = new SoIndexedLineSet;
  snap_bord_vtx_prop_ = new SoVertexProperty;
  snap_bord_set_->vertexProperty = snap_bord_vtx_prop_;
  snap_bord_sep_->addChild(snap_bord_draw_);
  snap_bord_sep_->addChild(snap_bord_set_);
  shape_sep_->addChild(snap_bord_sep_);
}

void T3UnitGroupNode::setGeom(int px, int py, float mx, float my, float mz, float ds) {
  geom_x = px;
  geom_y = py;
  disp_scale = ds;
  scaled_geom_x = (int)std::ceil(px * ds);
  scaled_geom_y = (int)std::ceil(py * ds);
  max_x = mx;
  max_y = my;
  max_z = mz;
}

SoSeparator* T3UnitGroupNode::getUnitText() {
  if (!unit_text_) {
    unit_text_ = new SoSeparator;
    unit_text_->ref();   // held until removed, attached or not
  }
  return unit_text_;
}

void T3UnitGroupNode::removeUnitText() {
  if (!unit_text_) return;
  int i = findChild(unit_text_);
  if (i >= 0) removeChild(i);
  unit_text_->unref();
  unit_text_ = nullptr;
}

SoFont* T3UnitGroupNode::unitCaptionFont(bool auto_create) {
  if (!unit_caption_font_ && auto_create) {
    unit_caption_font_ = new SoFont;
    insertChild(unit_caption_font_, findChild(childNodes()));
  }
  return unit_caption_font_;
}

int T3UnitGroupNode::gridLineCount() const {
  return std::max(0, geom_x - 1) + std::max(0, geom_y - 1);
}

void T3UnitGroupNode::shapeCallback(void* data, SoAction* action) {
  auto* node = static_cast<T3UnitGroupNode*>(data);
  if (action->isOfType(SoGLRenderAction::getClassTypeId()) && !node->no_units) drawGrid(node);
}

void T3UnitGroupNode::drawGrid(T3UnitGroupNode* node) {
  const float s = node->disp_scale, mx = node->max_x, my = node->max_y;
  const int px = node->geom_x, py = node->geom_y;
  glPushMatrix();
  glPushAttrib(GL_TRANSFORM_BIT | GL_LIGHTING_BIT);
  glRotatef(90, 1, 0, 0);
  glDisable(GL_LIGHTING);
  glColor3f(0.4f, 0.4f, 0.4f);
  for (int i = 1; i < px; ++i) glRectf((i - 0.02f) * s / mx, 0, (i + 0.02f) * s / mx, -(py / my * s));
  for (int i = 1; i < py; ++i) glRectf(0, -((i - 0.02f) * s / my), px / mx * s, -((i + 0.02f) * s / my));
  glPopAttrib();
  glPopMatrix();
}

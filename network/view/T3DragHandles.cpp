#include "T3DragHandles.h"
#include "T3Node.h"

#include <Inventor/draggers/SoTranslate1Dragger.h>
#include <Inventor/draggers/SoTranslate2Dragger.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <cmath>

T3DragHandles::T3DragHandles(T3Node* node, bool mode_2d, Finish finish) : node_(node), finish_(finish) {
  // the x-y handle lies in the layer's plane (its y away from the viewer); the z handle
  // moves up and down
  auto* sep = new SoSeparator;
  auto* rot = new SoTransform;
  rot->rotation.setValue(SbVec3f(1, 0, 0), -(float)M_PI / 2);
  xy_size_ = new SoTransform;
  xy_ = new SoTranslate2Dragger;
  sep->addChild(rot);
  sep->addChild(xy_size_);
  sep->addChild(xy_);
  xy_->addFinishCallback(&T3DragHandles::finishXY, this);
  node->addChild(sep);
  if (mode_2d) return;
  sep = new SoSeparator;
  rot = new SoTransform;
  rot->rotation.setValue(SbVec3f(0, 0, 1), (float)M_PI / 2);
  z_size_ = new SoTransform;
  z_ = new SoTranslate1Dragger;
  sep->addChild(rot);
  sep->addChild(z_size_);
  sep->addChild(z_);
  z_->addFinishCallback(&T3DragHandles::finishZ, this);
  node->addChild(sep);
}

void T3DragHandles::setGlyphSize(float s) {
  glyph_ = s;
  xy_size_->scaleFactor.setValue(s, s, s);
  if (z_size_) z_size_->scaleFactor.setValue(s, s, s);
}

void T3DragHandles::released(float tx, float ty, bool z_handle) {
  if (finish_ && node_->dataView()) finish_(node_->dataView(), tx, ty, z_handle);
}

void T3DragHandles::finishXY(void* data, SoDragger* d) {
  auto* h = static_cast<T3DragHandles*>(data);
  auto* dr = static_cast<SoTranslate2Dragger*>(d);
  const SbVec3f t = dr->translation.getValue() * h->glyph_;   // dragger units are glyph units
  dr->translation.setValue(0, 0, 0);
  h->released(t[0], t[1], false);
}

void T3DragHandles::finishZ(void* data, SoDragger* d) {
  auto* h = static_cast<T3DragHandles*>(data);
  auto* dr = static_cast<SoTranslate1Dragger*>(d);
  const SbVec3f t = dr->translation.getValue() * h->glyph_;
  dr->translation.setValue(0, 0, 0);
  h->released(t[0], 0, true);
}

#include "T3DragHandles.h"
#include "T3Node.h"

#include <Inventor/draggers/SoTranslate1Dragger.h>
#include <Inventor/draggers/SoTranslate2Dragger.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <cmath>

namespace {
// a handle turned into place, with its size transform, in a separator of the node
template <class D>
D* AddHandle(T3Node* node, const SbVec3f& axis, float angle, SoTransform*& size, SoDraggerCB* cb, void* data) {
  auto* sep = new SoSeparator;
  auto* rot = new SoTransform;
  rot->rotation.setValue(axis, angle);
  size = new SoTransform;
  auto* d = new D;
  sep->addChild(rot);
  sep->addChild(size);
  sep->addChild(d);
  d->addFinishCallback(cb, data);
  node->addChild(sep);
  return d;
}
}  // namespace

T3DragHandles::T3DragHandles(T3Node* node, bool mode_2d, Finish finish) : node_(node), finish_(finish) {
  // the x-y handle lies in the layer's plane (its y away from the viewer); the z handle
  // moves up and down
  xy_ = AddHandle<SoTranslate2Dragger>(node, SbVec3f(1, 0, 0), -(float)M_PI / 2, xy_size_, &T3DragHandles::finishXY, this);
  if (!mode_2d) z_ = AddHandle<SoTranslate1Dragger>(node, SbVec3f(0, 0, 1), (float)M_PI / 2, z_size_, &T3DragHandles::finishZ, this);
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

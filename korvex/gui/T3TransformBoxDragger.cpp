#include "T3TransformBoxDragger.h"

#include <Inventor/draggers/SoTransformBoxDragger.h>
#include <Inventor/engines/SoCalculator.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoFaceSet.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoTranslation.h>

#include <functional>
#include <string>

SO_NODE_SOURCE(T3TransformBoxDragger);

void T3TransformBoxDragger::initClass() { SO_NODE_INIT_CLASS(T3TransformBoxDragger, SoSeparator, "Separator"); }

namespace {
// flat colours: the glyphs read the same under any light
SoSeparator* Glyph(const SbColor& c, float transparency = 0) {
  auto* sep = new SoSeparator;
  auto* lm = new SoLightModel;
  lm->model = SoLightModel::BASE_COLOR;
  sep->addChild(lm);
  if (transparency > 0) {
    auto* m = new SoMaterial;
    m->diffuseColor = c;
    m->transparency = transparency;
    sep->addChild(m);
  } else {
    auto* bc = new SoBaseColor;
    bc->rgb = c;
    sep->addChild(bc);
  }
  return sep;
}

void Place(SoSeparator* into, SoNode* shape, float x, float y, float z) {
  auto* s = new SoSeparator;
  auto* t = new SoTranslation;
  t->translation.setValue(x, y, z);
  s->addChild(t);
  s->addChild(shape);
  into->addChild(s);
}

// a handle is drawn thinner than it catches: the drawn part, then an invisible one of the
// full size that a click near the drawn part still hits
void Reach(SoSeparator* sep, const std::function<void(SoSeparator*, float)>& shapes, float drawn, float full) {
  shapes(sep, drawn);
  auto* hit = new SoSeparator;
  auto* ds = new SoDrawStyle;
  ds->style = SoDrawStyle::INVISIBLE;
  hit->addChild(ds);
  shapes(hit, full);
  sep->addChild(hit);
}

// a turn handle: the four box edges parallel to the handle's axis (its y)
SoSeparator* Edges(const SbColor& c, float h, float w) {
  SoSeparator* sep = Glyph(c);
  Reach(sep, [h](SoSeparator* into, float width) {
    auto* bar = new SoCube;
    bar->width = width;
    bar->height = 2 * h;
    bar->depth = width;
    for (float x : {h, -h})
      for (float z : {h, -h}) Place(into, bar, x, 0, z);
  }, w / 3, w);
  return sep;
}

// the scale handle: a cube at each corner
SoSeparator* Corners(const SbColor& c, float h, float e) {
  SoSeparator* sep = Glyph(c);
  Reach(sep, [h](SoSeparator* into, float edge) {
    auto* cube = new SoCube;
    cube->width = cube->height = cube->depth = edge;
    for (float x : {h, -h})
      for (float y : {h, -h})
        for (float z : {h, -h}) Place(into, cube, x, y, z);
  }, e / 2, e);
  return sep;
}

// a move handle: the box face at +z (the dragger turns one to each side); drawn only
// while it is dragged, else it is there to be hit
SoSeparator* Face(const SbColor& c, float h, bool shown) {
  SoSeparator* sep = Glyph(c, shown ? 0.6f : 0.0f);
  if (!shown) {
    auto* ds = new SoDrawStyle;
    ds->style = SoDrawStyle::INVISIBLE;
    sep->addChild(ds);
  }
  auto* co = new SoCoordinate3;
  const SbVec3f pts[4] = {{h, h, h}, {-h, h, h}, {-h, -h, h}, {h, -h, h}};
  co->point.setValues(0, 4, pts);
  sep->addChild(co);
  sep->addChild(new SoFaceSet);
  return sep;
}
}  // namespace

T3TransformBoxDragger::T3TransformBoxDragger(float half_size, float cube_size, float line_width) {
  SO_NODE_CONSTRUCTOR(T3TransformBoxDragger);
  xf_ = new SoTransform;
  addChild(xf_);
  dragger_ = new SoTransformBoxDragger;
  const SbColor idle(0.9f, 0.25f, 0.1f), active(1.0f, 0.85f, 0.0f);
  const float h = half_size;
  auto none = [] { return new SoSeparator; };   // no extra feedback: the glyphs show the state
  SoSeparator* edges = Edges(idle, h, line_width);
  SoSeparator* edges_on = Edges(active, h, line_width);
  for (const char* r : {"rotator1", "rotator2", "rotator3"}) {
    const std::string p(r);
    dragger_->setPart((p + ".rotator").c_str(), edges);
    dragger_->setPart((p + ".rotatorActive").c_str(), edges_on);
    dragger_->setPart((p + ".feedback").c_str(), none());
    dragger_->setPart((p + ".feedbackActive").c_str(), none());
  }
  dragger_->setPart("scaler.scaler", Corners(idle, h, cube_size));
  dragger_->setPart("scaler.scalerActive", Corners(active, h, cube_size));
  dragger_->setPart("scaler.feedback", none());
  dragger_->setPart("scaler.feedbackActive", none());
  SoSeparator* face = Face(active, h, false);
  SoSeparator* face_on = Face(active, h, true);
  for (int i = 1; i <= 6; ++i) {
    const std::string p = "translator" + std::to_string(i);
    dragger_->setPart((p + ".translator").c_str(), face);
    dragger_->setPart((p + ".translatorActive").c_str(), face_on);
    dragger_->setPart((p + ".feedback").c_str(), none());
    dragger_->setPart((p + ".feedbackActive").c_str(), none());
    dragger_->setPart((p + ".xAxisFeedback").c_str(), none());
    dragger_->setPart((p + ".yAxisFeedback").c_str(), none());
  }
  addChild(dragger_);
  calc_ = new SoCalculator;
  calc_->ref();
  calc_->A.connectFrom(&dragger_->translation);
}

T3TransformBoxDragger::~T3TransformBoxDragger() {
  calc_->A.disconnect();
  calc_->unref();
}

void T3TransformBoxDragger::addFinishCallback(SoDraggerCB* cb, void* data) { dragger_->addFinishCallback(cb, data); }

void T3TransformBoxDragger::resetDragger() {
  dragger_->translation.setValue(0, 0, 0);
  dragger_->rotation.setValue(SbRotation::identity());
  dragger_->scaleFactor.setValue(1, 1, 1);
}

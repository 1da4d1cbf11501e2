#pragma once
// T3TransformBoxDragger: a box the user drags to move, turn and scale what it stands for.
// A separator holding its own transform (where the box sits) and a Coin transform-box
// dragger drawn with our glyphs: a wire box of half width `half_size` whose edges turn it,
// whose corner cubes scale it and whose faces move it. `cube_size` and `line_width` are how
// far the corner and edge handles catch a click; they are drawn at half and a third of
// that, so a small box still reads as a box. The glyphs are
// built in the dragger's own units, so its translation is in the units of the scene
// around it. The calculator (input A = the dragger's translation, output oA) lets the
// owner offset the translation before it drives a transform; the owner sets its expression.

#include <Inventor/nodes/SoSeparator.h>

class SoCalculator;
class SoDragger;
class SoTransform;
class SoTransformBoxDragger;
typedef void SoDraggerCB(void* data, SoDragger* dragger);

class T3TransformBoxDragger : public SoSeparator {
  SO_NODE_HEADER(T3TransformBoxDragger);
 public:
  static void initClass();
  explicit T3TransformBoxDragger(float half_size = 1.1f, float cube_size = 0.1f, float line_width = 0.04f);

  SoTransform* xform() const { return xf_; }                 // where the box sits
  SoTransformBoxDragger* dragger() const { return dragger_; }  // translation, rotation, scaleFactor
  SoCalculator* calc() const { return calc_; }
  void addFinishCallback(SoDraggerCB* cb, void* data);
  // back to rest: no move, no turn, scale 1
  void resetDragger();

 protected:
  ~T3TransformBoxDragger() override;
  SoTransform* xf_;
  SoTransformBoxDragger* dragger_;
  SoCalculator* calc_;
};

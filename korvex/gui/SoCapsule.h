#pragma once
// SoCapsule: a cylinder with a half sphere on each end, along y like Coin's cylinder.
// `height` is the whole length, caps included; a height below 2 * radius draws the two caps
// meeting at the centre. The parts are child shapes kept in step with the two fields, so
// picking, bounding boxes and rendering are the children's.

#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/nodes/SoSeparator.h>

class SoCylinder;
class SoSphere;
class SoTranslation;

class SoCapsule : public SoSeparator {
  SO_NODE_HEADER(SoCapsule);
 public:
  static void initClass();
  SoCapsule();

  SoSFFloat radius;   // default 1
  SoSFFloat height;   // default 2, caps included

  void notify(SoNotList* list) override;

 protected:
  ~SoCapsule() override = default;
 private:
  void updateParts();
  SoCylinder* body_;
  SoSphere* cap_;
  SoTranslation* top_;
  SoTranslation* bottom_;   // from the top cap to the bottom one
};

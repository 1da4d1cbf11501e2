#pragma once
// taTransform: a scale, then a rotation (axis and angle), then a translation, applied in that
// order to an object (the order of a Coin3D transform node). CopyTo fills such a node; it is
// defined in korvex_coin (korvex/coin), the part of the toolkit that links Coin3D, so that
// model code can hold transforms without Coin3D.

#include "taOBase.h"
#include "taVector3f.h"
#include "taAxisAngle.h"

class SoTransform;

class taTransform : public taOBase {
 public:
  taVector3f scale;     // scale factors along x, y, z
  taAxisAngle rotate;   // rotation about the axis, radians
  taVector3f translate; // translation, after scaling and rotating

  void CopyTo(SoTransform* xf) const;   // no-op for null (korvex_coin)

  TA_SIMPLE_BASEFUNS(taTransform, taOBase);
 private:
  void Initialize() { scale = 1.0f; translate = 0.0f; }
  void Destroy() {}
};

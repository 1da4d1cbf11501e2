#pragma once
// taAxisAngle: a rotation of `rot` radians about the axis (x, y, z).

#include "taOBase.h"

class taAxisAngle : public taOBase {
 public:
  float x;     // axis x
  float y;     // axis y
  float z;     // axis z
  float rot;   // angle in radians, right-handed about the axis

  taAxisAngle(float xx, float yy, float zz, float rr) { x = xx; y = yy; z = zz; rot = rr; }
  void SetXYZR(float xx, float yy, float zz, float rr) { x = xx; y = yy; z = zz; rot = rr; }

  TA_SIMPLE_BASEFUNS(taAxisAngle, taOBase);
 private:
  void Initialize() { x = 0.0f; y = 0.0f; z = 1.0f; rot = 0.0f; }
  void Destroy() {}
};

#pragma once
// VELightParams: on, intensity and colour of a light: lights, the cameras' headlights and the
// world's sun light.

#include "taOBase.h"
#include "taColor.h"

class VELightParams : public taOBase {
 public:
  bool on;           // the light shines
  float intensity;   // 0 .. 1
  taColor color;     // only red, green and blue are used

  TA_SIMPLE_BASEFUNS(VELightParams, taOBase);
 private:
  void Initialize() { on = true; intensity = 1.0f; color.no_a = true; color.Set(1.0f, 1.0f, 1.0f); }
  void Destroy() {}
};

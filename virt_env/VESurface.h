#pragma once
// VESurface: the contact properties of a body or static: Coulomb friction, bounciness and the
// incoming speed below which a contact does not bounce. The world's contact response combines
// the two sides of a contact (smaller friction, larger bounce and bounce speed).

#include "taOBase.h"

class VESurface : public taOBase {
 public:
  float friction;     // mu, 0 .. 1e22 (1e22 = no slipping)
  float bounce;       // 0 .. 1
  float bounce_vel;   // minimum incoming speed for a bounce

  TA_SIMPLE_BASEFUNS(VESurface, taOBase);
 private:
  void Initialize() { friction = 1e22f; bounce = 0.0f; bounce_vel = 0.01f; }
  void Destroy() {}
};

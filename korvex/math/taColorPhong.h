#pragma once
// taColorPhong: the Phong-style shading coefficients that go with a diffuse colour: the
// ambient colour is that colour times `ambient`, the specular highlight is white times
// `specular`, and `shininess` (0..1) narrows the highlight (Coin3D's material scale).

#include "taOBase.h"
#include "taColor.h"

class taColorPhong : public taOBase {
 public:
  float ambient;     // ambient colour as a fraction of the diffuse colour
  float specular;    // brightness of the white specular highlight
  float shininess;   // 0 = broad highlight, 1 = pin point

  taColor GetAmbient(const taColor& diffuse) const;   // diffuse * ambient, alpha kept
  taColor GetSpecular() const;                        // (specular, specular, specular)

  TA_SIMPLE_BASEFUNS(taColorPhong, taOBase);
 private:
  void Initialize() { ambient = 0.2f; specular = 0.2f; shininess = 0.3f; }
  void Destroy() {}
};

/*
 * Derives the ambient and specular colours from the shading coefficients and registers those
 * coefficients. Each call returns a new colour and changes neither the object nor the diffuse
 * colour passed in.
 */
#include "taColorPhong.h"

TA_TYPE_REG(taColorPhong, taOBase, "Phong-style colour parameters: ambient, specular and shininess", "INLINE") {
  reg.Member(&taColorPhong::ambient, "ambient", "MIN_0 MAX_1",
             "ambient colour as a fraction of the diffuse colour -- how visible the object is without direct light");
  reg.Member(&taColorPhong::specular, "specular", "MIN_0 MAX_1",
             "brightness of the white specular highlight (0 = a matte surface)");
  reg.Member(&taColorPhong::shininess, "shininess", "MIN_0 MAX_1",
             "how narrow the specular highlight is (0 = broad, 1 = pin point)");
}

taColor taColorPhong::GetAmbient(const taColor& diffuse) const {
  // Alpha is not scaled, so dimming the ambient part does not make the surface more transparent.
  return taColor(diffuse.r * ambient, diffuse.g * ambient, diffuse.b * ambient, diffuse.a);
}

taColor taColorPhong::GetSpecular() const { return taColor(specular, specular, specular, 1.0f); }

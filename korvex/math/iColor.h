#pragma once
// iColor: a colour as a small value (8-bit red, green, blue, alpha), what colour scales
// hand out and views paint with. Not an object of the tree: copy it freely. taColor is the
// editable, saved float form; the two convert both ways.

#include "taString.h"

#include <cstdint>

class taColor;

class iColor {
 public:
  uint8_t r = 0, g = 0, b = 0, a = 255;

  iColor() = default;
  iColor(int rr, int gg, int bb, int aa = 255) { set(rr, gg, bb, aa); }
  explicit iColor(const taColor& c);
  // channels 0..1, clipped, rounded to the nearest 8-bit level
  static iColor fromFloat(float rr, float gg, float bb, float aa = 1.0f);

  void set(int rr, int gg, int bb, int aa = 255);
  void setFloat(float rr, float gg, float bb, float aa = 1.0f) { *this = fromFloat(rr, gg, bb, aa); }
  int red() const { return r; }
  int green() const { return g; }
  int blue() const { return b; }
  int alpha() const { return a; }
  float redf() const { return r / 255.0f; }
  float greenf() const { return g / 255.0f; }
  float bluef() const { return b / 255.0f; }
  float alphaf() const { return a / 255.0f; }
  // perceived brightness 0..1 (Rec. 601 weights), to choose a readable contrast colour
  float luminance() const { return (0.299f * r + 0.587f * g + 0.114f * b) / 255.0f; }
  void toTaColor(taColor& c) const;

  // six lower-case hexadecimal digits "rrggbb" (alpha is not part of the text)
  taString toString() const;
  // reads "rrggbb", "#rrggbb" or "#rrggbbaa"; false (and no change) for anything else
  bool fromString(const taString& s);

  bool operator==(const iColor& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
  bool operator!=(const iColor& c) const { return !(*this == c); }
};

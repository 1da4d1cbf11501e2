/*
 * Registers the float colour channels, rounds them to 8-bit levels on request, and formats them as
 * text.
 */
#include "taColor.h"

#include <cmath>

TA_TYPE_REG(taColor, taOBase, "Red Green Blue Alpha color value", "INLINE") {
  reg.Member(&taColor::no_a, "no_a", "HIDDEN", "the alpha channel is not used");
  reg.Member(&taColor::r, "r", "MIN_0 MAX_1", "red (0-1)");
  reg.Member(&taColor::g, "g", "MIN_0 MAX_1", "green (0-1)");
  reg.Member(&taColor::b, "b", "MIN_0 MAX_1", "blue (0-1)");
  reg.Member(&taColor::a, "a", "MIN_0 MAX_1 CONDSHOW_OFF_no_a", "alpha: 1 = opaque, 0 = transparent");
  reg.Method(&taColor::QuantizeFloats, "QuantizeFloats", "", "round the channels to 8-bit levels");
}

namespace {
float Quant(float v) {
  // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
  if (!(v > 0.0f)) return 0.0f;
  if (v >= 1.0f) return 1.0f;
  // For example 0.5 becomes 128 / 255, about 0.502.
  return std::round(v * 255.0f) / 255.0f;
}
}  // namespace

void taColor::QuantizeFloats() {
  r = Quant(r);
  g = Quant(g);
  b = Quant(b);
  a = Quant(a);
}

taString taColor::GetDisplayName() const {
  return "(" + taString(r) + ", " + taString(g) + ", " + taString(b) + ", " + taString(a) + ")";
}

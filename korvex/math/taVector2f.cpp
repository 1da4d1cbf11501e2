/*
 * Holds the out-of-line part of the float vector: its registration, the conversions that need the
 * full definition of taVector2i, and the length, extreme and text methods.
 */
#include "taVector2f.h"
#include "taVector2i.h"

#include <cmath>
#include <cstdlib>

TA_TYPE_REG(taVector2f, taOBase, "a 2-D float vector", "INLINE") {
  reg.Member(&taVector2f::x, "x", "", "x component");
  reg.Member(&taVector2f::y, "y", "", "y component");
  reg.Method(&taVector2f::Mag, "Mag", "", "length of the vector");
  reg.Method(&taVector2f::Sum, "Sum", "", "sum of the elements");
  reg.Method(&taVector2f::Product, "Product", "", "product of the elements");
  reg.Method(&taVector2f::MinVal, "MinVal", "", "smallest element");
  reg.Method(&taVector2f::MaxVal, "MaxVal", "", "largest element");
  reg.Method(&taVector2f::MagNorm, "MagNorm", "", "scale to length 1, returning the former length");
}

// An int beyond 2^24 in size may be rounded: 16777217 becomes 16777216.0.
taVector2f::taVector2f(const taVector2i& v) { Initialize(); x = (float)v.x; y = (float)v.y; }
taVector2f& taVector2f::operator=(const taVector2i& v) { x = (float)v.x; y = (float)v.y; return *this; }
float taVector2f::Mag() const { return std::sqrt((float)SqMag()); }
float taVector2f::MinVal() const { float m = x; if (x < m) m = x; if (y < m) m = y; return m; }
float taVector2f::MaxVal() const { float m = x; if (x > m) m = x; if (y > m) m = y; return m; }
taVector2f taVector2f::Abs() const { taVector2f r(*this); r.x = std::fabs(x); r.y = std::fabs(y); return r; }

// (3, 4) becomes (0.6, 0.8) and 5 is returned; the test on m keeps a zero vector from being
// divided by 0.
float taVector2f::MagNorm() {
  float m = Mag();
  if (m > 0.0f) { x /= m; y /= m; }
  return m;
}

taString taVector2f::GetStr() const { return "(" + taString(x) + ", " + taString(y) + ")"; }

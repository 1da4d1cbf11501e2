/*
 * Holds the parts of the float vector that need more than its header offers: the registration of
 * its members and methods with the type system, the conversions from the integer vector, and the
 * methods that call the math library. The conversions sit here because they read the integer
 * vector's elements, and the header only declares that class by name.
 */
#include "taVector3f.h"
#include "taVector3i.h"

#include <cmath>
#include <cstdlib>

TA_TYPE_REG(taVector3f, taOBase, "a 3-D float vector", "INLINE") {
  reg.Member(&taVector3f::x, "x", "", "x component");
  reg.Member(&taVector3f::y, "y", "", "y component");
  reg.Member(&taVector3f::z, "z", "", "z component");
  reg.Method(&taVector3f::Mag, "Mag", "", "length of the vector");
  reg.Method(&taVector3f::Sum, "Sum", "", "sum of the elements");
  reg.Method(&taVector3f::Product, "Product", "", "product of the elements");
  reg.Method(&taVector3f::MinVal, "MinVal", "", "smallest element");
  reg.Method(&taVector3f::MaxVal, "MaxVal", "", "largest element");
  reg.Method(&taVector3f::MagNorm, "MagNorm", "", "scale to length 1, returning the former length");
}

taVector3f::taVector3f(const taVector3i& v) { Initialize(); x = (float)v.x; y = (float)v.y; z = (float)v.z; }
taVector3f& taVector3f::operator=(const taVector3i& v) { x = (float)v.x; y = (float)v.y; z = (float)v.z; return *this; }
float taVector3f::Mag() const { return std::sqrt((float)SqMag()); }
// A NaN in x stays in m, since comparisons with NaN are false; a NaN in y or z is passed over.
float taVector3f::MinVal() const { float m = x; if (x < m) m = x; if (y < m) m = y; if (z < m) m = z; return m; }
float taVector3f::MaxVal() const { float m = x; if (x > m) m = x; if (y > m) m = y; if (z > m) m = z; return m; }
taVector3f taVector3f::Abs() const { taVector3f r(*this); r.x = std::fabs(x); r.y = std::fabs(y); r.z = std::fabs(z); return r; }

float taVector3f::MagNorm() {
  float m = Mag();
  // A length of 0 skips the division, which would otherwise give NaN. (3, 0, 4) becomes (0.6, 0,
  // 0.8) and 5 is returned.
  if (m > 0.0f) { x /= m; y /= m; z /= m; }
  return m;
}

taString taVector3f::GetStr() const { return "(" + taString(x) + ", " + taString(y) + ", " + taString(z) + ")"; }

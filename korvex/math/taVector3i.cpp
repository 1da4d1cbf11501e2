/*
 * Implements the integer vector's conversions, lengths and grid helpers. Wrap, Clip and WrapHalf
 * treat their argument as the size of a grid, handle each axis on its own with a small lambda, and
 * report whether an element changed; FitN goes the other way and picks a grid size for a count.
 */
#include "taVector3i.h"
#include "taVector3f.h"

#include <cmath>
#include <cstdlib>

TA_TYPE_REG(taVector3i, taOBase, "a 3-D integer vector", "INLINE") {
  reg.Member(&taVector3i::x, "x", "", "x component");
  reg.Member(&taVector3i::y, "y", "", "y component");
  reg.Member(&taVector3i::z, "z", "", "z component");
  reg.Method(&taVector3i::Mag, "Mag", "", "length of the vector");
  reg.Method(&taVector3i::Sum, "Sum", "", "sum of the elements");
  reg.Method(&taVector3i::Product, "Product", "", "product of the elements");
  reg.Method(&taVector3i::MinVal, "MinVal", "", "smallest element");
  reg.Method(&taVector3i::MaxVal, "MaxVal", "", "largest element");
  reg.Method(&taVector3i::FitN, "FitN", "", "near-square elements whose product covers n", {"n"});
}

taVector3i::taVector3i(const taVector3f& v) { Initialize(); x = (int)v.x; y = (int)v.y; z = (int)v.z; }
taVector3i& taVector3i::operator=(const taVector3f& v) { x = (int)v.x; y = (int)v.y; z = (int)v.z; return *this; }
float taVector3i::Mag() const { return std::sqrt((float)SqMag()); }
int taVector3i::MinVal() const { int m = x; if (x < m) m = x; if (y < m) m = y; if (z < m) m = z; return m; }
int taVector3i::MaxVal() const { int m = x; if (x > m) m = x; if (y > m) m = y; if (z > m) m = z; return m; }
taVector3i taVector3i::Abs() const { taVector3i r(*this); r.x = std::abs(x); r.y = std::abs(y); r.z = std::abs(z); return r; }

bool taVector3i::Wrap(const taVector3i& g) {
  bool moved = false;
  auto w = [&moved](int& v, int n) {
    // A size of 0 or less leaves the element alone and keeps % from dividing by 0.
    if (n <= 0) return;
    // The remainder takes the sign of v, hence the correction: for n = 5, -1 gives -1 and then 4.
    int r = v % n;
    if (r < 0) r += n;
    if (r != v) { v = r; moved = true; }
  };
  w(x, g.x); w(y, g.y); w(z, g.z);
  return moved;
}

bool taVector3i::Clip(const taVector3i& g) {
  bool clipped = false;
  auto cl = [&clipped](int& v, int n) {
    // A size of 0 or less leaves 0 as the one allowed value.
    int hi = n > 0 ? n - 1 : 0;
    if (v < 0) { v = 0; clipped = true; }
    else if (v > hi) { v = hi; clipped = true; }
  };
  cl(x, g.x); cl(y, g.y); cl(z, g.z);
  return clipped;
}

bool taVector3i::WrapHalf(const taVector3i& g) {
  bool wrapped = false;
  auto wh = [&wrapped](int& v, int n) {
    if (n <= 0) return;
    int half = n / 2;
    // With n = 10, -3 becomes 7 and 12 becomes 2, while -6 and 15 stay put, so false does not
    // prove the element is in range.
    if (v < 0 && v >= -half) { v += n; wrapped = true; }
    else if (v >= n && v < n + half) { v -= n; wrapped = true; }
  };
  wh(x, g.x); wh(y, g.y); wh(z, g.z);
  return wrapped;
}

void taVector3i::FitN(int n) {
  if (n <= 0) { x = 0; y = 0; z = 0; return; }
  z = 1;
  // n = 10 gives x = 4, then y = 13 / 4 = 3 by rounding up, which covers 12.
  x = (int)std::ceil(std::sqrt((double)n));
  y = (n + x - 1) / x;
}

taString taVector3i::GetStr() const { return "(" + taString(x) + ", " + taString(y) + ", " + taString(z) + ")"; }

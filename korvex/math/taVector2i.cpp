/*
 * Implements the integer vector's conversions, measures and grid helpers. Wrap, Clip and WrapHalf
 * each run a small lambda on x and then y, which edits the element in place and sets a shared flag
 * if either one changed. WrapMinDistOne handles a single axis and uses no vector.
 */
#include "taVector2i.h"
#include "taVector2f.h"

#include <cmath>
#include <cstdlib>

TA_TYPE_REG(taVector2i, taOBase, "a 2-D integer vector", "INLINE") {
  reg.Member(&taVector2i::x, "x", "", "x component");
  reg.Member(&taVector2i::y, "y", "", "y component");
  reg.Method(&taVector2i::Mag, "Mag", "", "length of the vector");
  reg.Method(&taVector2i::Sum, "Sum", "", "sum of the elements");
  reg.Method(&taVector2i::Product, "Product", "", "product of the elements");
  reg.Method(&taVector2i::MinVal, "MinVal", "", "smallest element");
  reg.Method(&taVector2i::MaxVal, "MaxVal", "", "largest element");
  reg.Method(&taVector2i::FitN, "FitN", "", "near-square elements whose product covers n", {"n"});
}

taVector2i::taVector2i(const taVector2f& v) { Initialize(); x = (int)v.x; y = (int)v.y; }
taVector2i& taVector2i::operator=(const taVector2f& v) { x = (int)v.x; y = (int)v.y; return *this; }
// The squares are summed in int before the cast, so that sum must fit in an int.
float taVector2i::Mag() const { return std::sqrt((float)SqMag()); }
int taVector2i::MinVal() const { int m = x; if (x < m) m = x; if (y < m) m = y; return m; }
int taVector2i::MaxVal() const { int m = x; if (x > m) m = x; if (y > m) m = y; return m; }
taVector2i taVector2i::Abs() const { taVector2i r(*this); r.x = std::abs(x); r.y = std::abs(y); return r; }

bool taVector2i::Wrap(const taVector2i& g) {
  bool moved = false;
  auto w = [&moved](int& v, int n) {
    if (n <= 0) return;
    int r = v % n;
    // In C++ the remainder takes the sign of v: for n = 5, -1 % 5 is -1, which becomes 4.
    if (r < 0) r += n;
    if (r != v) { v = r; moved = true; }
  };
  w(x, g.x); w(y, g.y);
  return moved;
}

bool taVector2i::Clip(const taVector2i& g) {
  bool clipped = false;
  auto cl = [&clipped](int& v, int n) {
    // A size of 0 or less forces the element to 0, whereas Wrap leaves it alone.
    int hi = n > 0 ? n - 1 : 0;
    if (v < 0) { v = 0; clipped = true; }
    else if (v > hi) { v = hi; clipped = true; }
  };
  cl(x, g.x); cl(y, g.y);
  return clipped;
}

bool taVector2i::WrapHalf(const taVector2i& g) {
  bool wrapped = false;
  auto wh = [&wrapped](int& v, int n) {
    if (n <= 0) return;
    int half = n / 2;
    // With n = 10, -3 becomes 7 and 12 becomes 2, but 15 is too far out and stays.
    if (v < 0 && v >= -half) { v += n; wrapped = true; }
    else if (v >= n && v < n + half) { v -= n; wrapped = true; }
  };
  wh(x, g.x); wh(y, g.y);
  return wrapped;
}

void taVector2i::FitN(int n) {
  if (n <= 0) { x = 0; y = 0; return; }
  x = (int)std::ceil(std::sqrt((double)n));
  // Division rounded up: n = 5 gives x = 3, y = 7 / 3 = 2, covering 6.
  y = (n + x - 1) / x;
}

// Rewrites pos too, by one geom at most: geom 10, ctr 1, half 5 and pos 9 give pos -1, dist -2.
bool taVector2i::WrapMinDistOne(int& pos, int& dist, int geom, int ctr, int half) {
  if (geom <= 0) { dist = pos - ctr; return false; }
  if (pos < ctr - half) { pos += geom; dist = pos - ctr; return true; }
  if (pos > ctr + half) { pos -= geom; dist = pos - ctr; return true; }
  dist = pos - ctr;
  return false;
}

taString taVector2i::GetStr() const { return "(" + taString(x) + ", " + taString(y) + ")"; }

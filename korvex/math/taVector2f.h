/*
 * Pairs two floats with arithmetic, comparisons, lengths and extremes, mostly inline. The compound
 * operators work in place, while the binary ones copy the left operand, apply the compound form
 * and return the copy, so a change to += also changes +. Distances go through operator- and then
 * SqMag or Mag. SetMin and SetMax assign the result of Min and Max back to the vector.
 */
#pragma once
// taVector2f: a 2-D float vector (positions, sizes, geometry) with element-wise arithmetic.

#include "taOBase.h"

// A declaration is enough here because only references to it appear; taVector2i.h does the same
// for this class, so neither header includes the other.
class taVector2i;

class taVector2f : public taOBase {
 public:
  float x;
  float y;

  taVector2f(float xx, float yy) { Initialize(); x = xx; y = yy; }
  // Being explicit, it keeps a bare float from turning into a vector unnoticed in a call.
  explicit taVector2f(float v) { Initialize(); x = v; y = v; }
  explicit taVector2f(const taVector2i& v);
  taVector2f& operator=(const taVector2i& v);
  taVector2f& operator=(float v) { x = v; y = v; return *this; }
  void SetXY(float xx, float yy) { x = xx; y = yy; }
  void Set(float xx, float yy) { x = xx; y = yy; }
  void SetZero() { x = 0; y = 0; }
  taVector2f& operator+=(const taVector2f& v) { x += v.x; y += v.y; return *this; }
  taVector2f& operator+=(float v) { x += v; y += v; return *this; }
  taVector2f operator+(const taVector2f& v) const { taVector2f r(*this); r += v; return r; }
  taVector2f operator+(float v) const { taVector2f r(*this); r += v; return r; }
  taVector2f& operator-=(const taVector2f& v) { x -= v.x; y -= v.y; return *this; }
  taVector2f& operator-=(float v) { x -= v; y -= v; return *this; }
  taVector2f operator-(const taVector2f& v) const { taVector2f r(*this); r -= v; return r; }
  taVector2f operator-(float v) const { taVector2f r(*this); r -= v; return r; }
  taVector2f& operator*=(const taVector2f& v) { x *= v.x; y *= v.y; return *this; }
  taVector2f& operator*=(float v) { x *= v; y *= v; return *this; }
  taVector2f operator*(const taVector2f& v) const { taVector2f r(*this); r *= v; return r; }
  taVector2f operator*(float v) const { taVector2f r(*this); r *= v; return r; }
  // There is no test for 0: with IEEE floats 1 / 0 gives infinity and 0 / 0 gives NaN, where
  // taVector2i gives 0.
  taVector2f& operator/=(const taVector2f& v) { x /= v.x; y /= v.y; return *this; }
  // The divisor is taken by value, so a /= a.x divides both elements by the old x.
  taVector2f& operator/=(float v) { x /= v; y /= v; return *this; }
  taVector2f operator/(const taVector2f& v) const { taVector2f r(*this); r /= v; return r; }
  taVector2f operator/(float v) const { taVector2f r(*this); r /= v; return r; }
  taVector2f operator-() const { taVector2f r(*this); r.x = -x; r.y = -y; return r; }
  bool operator==(const taVector2f& v) const { return x == v.x && y == v.y; }
  bool operator!=(const taVector2f& v) const { return !(*this == v); }
  // Both elements must pass, so this is not a total order: (1, 5) and (2, 3) are neither < nor >
  // each other, and !(a < b) does not imply a >= b.
  bool operator<(const taVector2f& v) const { return x < v.x && y < v.y; }
  bool operator>(const taVector2f& v) const { return x > v.x && y > v.y; }
  bool operator<=(const taVector2f& v) const { return x <= v.x && y <= v.y; }
  bool operator>=(const taVector2f& v) const { return x >= v.x && y >= v.y; }
  bool operator==(float v) const { return x == v && y == v; }
  // One differing element is enough: (1, 2) != 1 is true.
  bool operator!=(float v) const { return !(*this == v); }
  float Sum() const { return x + y; }
  float Product() const { return x * y; }
  float SqMag() const { return x * x + y * y; }
  float Mag() const;
  // Skips the square root, which is enough for comparing distances.
  float SqDist(const taVector2f& v) const { return (*this - v).SqMag(); }
  float Dist(const taVector2f& v) const { return (*this - v).Mag(); }
  float Dot(const taVector2f& v) const { return x * v.x + y * v.y; }
  float MinVal() const;   // the smallest element
  float MaxVal() const;   // the largest element
  // element-wise smaller / larger of this and v
  taVector2f Min(const taVector2f& v) const { taVector2f r(*this); if (v.x < r.x) r.x = v.x; if (v.y < r.y) r.y = v.y; return r; }
  taVector2f Max(const taVector2f& v) const { taVector2f r(*this); if (v.x > r.x) r.x = v.x; if (v.y > r.y) r.y = v.y; return r; }
  void SetMin(const taVector2f& v) { *this = Min(v); }
  void SetMax(const taVector2f& v) { *this = Max(v); }
  taVector2f Abs() const;
  // scales to length 1 and returns the former length (0 vectors stay 0)
  float MagNorm();
  taVector2f Normalized() const { taVector2f r(*this); r.MagNorm(); return r; }
  taString GetStr() const;   // "(x, y)"
  taString GetDisplayName() const override { return GetStr(); }

  TA_SIMPLE_BASEFUNS(taVector2f, taOBase);
 private:
  void Initialize() { x = 0; y = 0; }
  void Destroy() {}
};

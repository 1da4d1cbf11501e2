/*
 * Supplies the arithmetic on three floats, nearly all of it inline. The compound operators change
 * the object in place; each binary arithmetic operator copies this object, applies the compound
 * form to the copy and returns it, so a change to a compound operator reaches both. Lengths and
 * distances all come down to SqMag, and Normalized is MagNorm run on a copy.
 */
#pragma once
// taVector3f: a 3-D float vector (positions, sizes, geometry) with element-wise arithmetic.

#include "taOBase.h"

class taVector3i;

class taVector3f : public taOBase {
 public:
  float x;
  float y;
  float z;

  taVector3f(float xx, float yy, float zz) { Initialize(); x = xx; y = yy; z = zz; }
  // explicit keeps a bare float from turning into a vector unasked; the float overloads below
  // serve scalars without a temporary vector.
  explicit taVector3f(float v) { Initialize(); x = v; y = v; z = v; }
  explicit taVector3f(const taVector3i& v);
  taVector3f& operator=(const taVector3i& v);
  taVector3f& operator=(float v) { x = v; y = v; z = v; return *this; }
  void SetXYZ(float xx, float yy, float zz) { x = xx; y = yy; z = zz; }
  void Set(float xx, float yy, float zz) { x = xx; y = yy; z = zz; }
  void SetZero() { x = 0; y = 0; z = 0; }
  taVector3f& operator+=(const taVector3f& v) { x += v.x; y += v.y; z += v.z; return *this; }
  taVector3f& operator+=(float v) { x += v; y += v; z += v; return *this; }
  taVector3f operator+(const taVector3f& v) const { taVector3f r(*this); r += v; return r; }
  taVector3f operator+(float v) const { taVector3f r(*this); r += v; return r; }
  taVector3f& operator-=(const taVector3f& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  taVector3f& operator-=(float v) { x -= v; y -= v; z -= v; return *this; }
  taVector3f operator-(const taVector3f& v) const { taVector3f r(*this); r -= v; return r; }
  taVector3f operator-(float v) const { taVector3f r(*this); r -= v; return r; }
  taVector3f& operator*=(const taVector3f& v) { x *= v.x; y *= v.y; z *= v.z; return *this; }
  taVector3f& operator*=(float v) { x *= v; y *= v; z *= v; return *this; }
  taVector3f operator*(const taVector3f& v) const { taVector3f r(*this); r *= v; return r; }
  taVector3f operator*(float v) const { taVector3f r(*this); r *= v; return r; }
  // Divisors are not tested: with IEEE floats a 0 element gives an infinity or NaN, where the
  // integer vector gives 0.
  taVector3f& operator/=(const taVector3f& v) { x /= v.x; y /= v.y; z /= v.z; return *this; }
  taVector3f& operator/=(float v) { x /= v; y /= v; z /= v; return *this; }
  taVector3f operator/(const taVector3f& v) const { taVector3f r(*this); r /= v; return r; }
  taVector3f operator/(float v) const { taVector3f r(*this); r /= v; return r; }
  taVector3f operator-() const { taVector3f r(*this); r.x = -x; r.y = -y; r.z = -z; return r; }
  // Exact comparison with no tolerance, so results of rounding arithmetic may differ here; a
  // vector holding NaN does not equal itself.
  bool operator==(const taVector3f& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const taVector3f& v) const { return !(*this == v); }
  // The ordering needs all three elements to agree, so it is only partial: (1, 5, 0) is neither <
  // nor >= (2, 3, 1). !(a < b) therefore cannot stand in for a >= b, and std::sort cannot use this
  // operator.
  bool operator<(const taVector3f& v) const { return x < v.x && y < v.y && z < v.z; }
  bool operator>(const taVector3f& v) const { return x > v.x && y > v.y && z > v.z; }
  bool operator<=(const taVector3f& v) const { return x <= v.x && y <= v.y && z <= v.z; }
  bool operator>=(const taVector3f& v) const { return x >= v.x && y >= v.y && z >= v.z; }
  bool operator==(float v) const { return x == v && y == v && z == v; }
  bool operator!=(float v) const { return !(*this == v); }
  float Sum() const { return x + y + z; }
  float Product() const { return x * y * z; }
  float SqMag() const { return x * x + y * y + z * z; }
  float Mag() const;
  // Skips the square root of Dist, which is enough for comparing distances.
  float SqDist(const taVector3f& v) const { return (*this - v).SqMag(); }
  float Dist(const taVector3f& v) const { return (*this - v).Mag(); }
  float Dot(const taVector3f& v) const { return x * v.x + y * v.y + z * v.z; }
  // The order of the operands sets the sign: (1, 0, 0) crossed with (0, 1, 0) gives (0, 0, 1), and
  // swapping them gives (0, 0, -1).
  taVector3f Cross(const taVector3f& v) const { return taVector3f(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
  float MinVal() const;   // the smallest element
  float MaxVal() const;   // the largest element
  // element-wise smaller / larger of this and v
  taVector3f Min(const taVector3f& v) const { taVector3f r(*this); if (v.x < r.x) r.x = v.x; if (v.y < r.y) r.y = v.y; if (v.z < r.z) r.z = v.z; return r; }
  taVector3f Max(const taVector3f& v) const { taVector3f r(*this); if (v.x > r.x) r.x = v.x; if (v.y > r.y) r.y = v.y; if (v.z > r.z) r.z = v.z; return r; }
  // Folding points in with SetMin and SetMax grows a bounding box: a low corner (1, 1, 1) meeting
  // (0, 2, 1) becomes (0, 1, 1).
  void SetMin(const taVector3f& v) { *this = Min(v); }
  void SetMax(const taVector3f& v) { *this = Max(v); }
  taVector3f Abs() const;
  // scales to length 1 and returns the former length (0 vectors stay 0)
  float MagNorm();
  taVector3f Normalized() const { taVector3f r(*this); r.MagNorm(); return r; }
  taString GetStr() const;   // "(x, y, z)"
  taString GetDisplayName() const override { return GetStr(); }

  TA_SIMPLE_BASEFUNS(taVector3f, taOBase);
 private:
  // Constructors must call this before storing their values, since it overwrites all three
  // elements.
  void Initialize() { x = 0; y = 0; z = 0; }
  void Destroy() {}
};

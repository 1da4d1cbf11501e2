#pragma once
// taVector3i: a 3-D integer vector (positions, sizes, geometry) with element-wise arithmetic.
// Integer division by a 0 element gives 0 there rather than a trap. Assigning a float vector
// truncates each element toward 0, as a C cast does.

#include "taOBase.h"

class taVector3f;

class taVector3i : public taOBase {
 public:
  int x;
  int y;
  int z;

  taVector3i(int xx, int yy, int zz) { Initialize(); x = xx; y = yy; z = zz; }
  explicit taVector3i(int v) { Initialize(); x = v; y = v; z = v; }
  explicit taVector3i(const taVector3f& v);
  taVector3i& operator=(const taVector3f& v);
  taVector3i& operator=(int v) { x = v; y = v; z = v; return *this; }
  void SetXYZ(int xx, int yy, int zz) { x = xx; y = yy; z = zz; }
  void Set(int xx, int yy, int zz) { x = xx; y = yy; z = zz; }
  void SetZero() { x = 0; y = 0; z = 0; }
  taVector3i& operator+=(const taVector3i& v) { x += v.x; y += v.y; z += v.z; return *this; }
  taVector3i& operator+=(int v) { x += v; y += v; z += v; return *this; }
  taVector3i operator+(const taVector3i& v) const { taVector3i r(*this); r += v; return r; }
  taVector3i operator+(int v) const { taVector3i r(*this); r += v; return r; }
  taVector3i& operator-=(const taVector3i& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  taVector3i& operator-=(int v) { x -= v; y -= v; z -= v; return *this; }
  taVector3i operator-(const taVector3i& v) const { taVector3i r(*this); r -= v; return r; }
  taVector3i operator-(int v) const { taVector3i r(*this); r -= v; return r; }
  taVector3i& operator*=(const taVector3i& v) { x *= v.x; y *= v.y; z *= v.z; return *this; }
  taVector3i& operator*=(int v) { x *= v; y *= v; z *= v; return *this; }
  taVector3i operator*(const taVector3i& v) const { taVector3i r(*this); r *= v; return r; }
  taVector3i operator*(int v) const { taVector3i r(*this); r *= v; return r; }
  taVector3i& operator/=(const taVector3i& v) { x = v.x ? x / v.x : 0; y = v.y ? y / v.y : 0; z = v.z ? z / v.z : 0; return *this; }
  taVector3i& operator/=(int v) { x = v ? x / v : 0; y = v ? y / v : 0; z = v ? z / v : 0; return *this; }
  taVector3i operator/(const taVector3i& v) const { taVector3i r(*this); r /= v; return r; }
  taVector3i operator/(int v) const { taVector3i r(*this); r /= v; return r; }
  taVector3i operator-() const { taVector3i r(*this); r.x = -x; r.y = -y; r.z = -z; return r; }
  bool operator==(const taVector3i& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const taVector3i& v) const { return !(*this == v); }
  bool operator<(const taVector3i& v) const { return x < v.x && y < v.y && z < v.z; }
  bool operator>(const taVector3i& v) const { return x > v.x && y > v.y && z > v.z; }
  bool operator<=(const taVector3i& v) const { return x <= v.x && y <= v.y && z <= v.z; }
  bool operator>=(const taVector3i& v) const { return x >= v.x && y >= v.y && z >= v.z; }
  bool operator==(int v) const { return x == v && y == v && z == v; }
  bool operator!=(int v) const { return !(*this == v); }
  int Sum() const { return x + y + z; }
  int Product() const { return x * y * z; }
  int SqMag() const { return x * x + y * y + z * z; }
  float Mag() const;
  int SqDist(const taVector3i& v) const { return (*this - v).SqMag(); }
  float Dist(const taVector3i& v) const { return (*this - v).Mag(); }
  int Dot(const taVector3i& v) const { return x * v.x + y * v.y + z * v.z; }
  taVector3i Cross(const taVector3i& v) const { return taVector3i(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
  int MinVal() const;   // the smallest element
  int MaxVal() const;   // the largest element
  // element-wise smaller / larger of this and v
  taVector3i Min(const taVector3i& v) const { taVector3i r(*this); if (v.x < r.x) r.x = v.x; if (v.y < r.y) r.y = v.y; if (v.z < r.z) r.z = v.z; return r; }
  taVector3i Max(const taVector3i& v) const { taVector3i r(*this); if (v.x > r.x) r.x = v.x; if (v.y > r.y) r.y = v.y; if (v.z > r.z) r.z = v.z; return r; }
  void SetMin(const taVector3i& v) { *this = Min(v); }
  void SetMax(const taVector3i& v) { *this = Max(v); }
  taVector3i Abs() const;
  // folds each element into 0 .. g-1 (modulo, also for negative values); true when it moved
  bool Wrap(const taVector3i& g);
  // clamps each element into 0 .. g-1; true when it had to
  bool Clip(const taVector3i& g);
  // wraps elements that lie within half a size outside 0 .. g-1; false when in range already
  bool WrapHalf(const taVector3i& g);
  // makes the elements cover n as near to a square as possible (x >= y), product >= n
  void FitN(int n);
  taString GetStr() const;   // "(x, y, z)"
  taString GetDisplayName() const override { return GetStr(); }

  TA_SIMPLE_BASEFUNS(taVector3i, taOBase);
 private:
  void Initialize() { x = 0; y = 0; z = 0; }
  void Destroy() {}
};

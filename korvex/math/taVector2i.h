#pragma once
// taVector2i: a 2-D integer vector (positions, sizes, geometry) with element-wise arithmetic.
// Integer division by a 0 element gives 0 there rather than a trap. Assigning a float vector
// truncates each element toward 0, as a C cast does.

#include "taOBase.h"

class taVector2f;

class taVector2i : public taOBase {
 public:
  int x;
  int y;

  taVector2i(int xx, int yy) { Initialize(); x = xx; y = yy; }
  explicit taVector2i(int v) { Initialize(); x = v; y = v; }
  explicit taVector2i(const taVector2f& v);
  taVector2i& operator=(const taVector2f& v);
  taVector2i& operator=(int v) { x = v; y = v; return *this; }
  void SetXY(int xx, int yy) { x = xx; y = yy; }
  void Set(int xx, int yy) { x = xx; y = yy; }
  void SetZero() { x = 0; y = 0; }
  taVector2i& operator+=(const taVector2i& v) { x += v.x; y += v.y; return *this; }
  taVector2i& operator+=(int v) { x += v; y += v; return *this; }
  taVector2i operator+(const taVector2i& v) const { taVector2i r(*this); r += v; return r; }
  taVector2i operator+(int v) const { taVector2i r(*this); r += v; return r; }
  taVector2i& operator-=(const taVector2i& v) { x -= v.x; y -= v.y; return *this; }
  taVector2i& operator-=(int v) { x -= v; y -= v; return *this; }
  taVector2i operator-(const taVector2i& v) const { taVector2i r(*this); r -= v; return r; }
  taVector2i operator-(int v) const { taVector2i r(*this); r -= v; return r; }
  taVector2i& operator*=(const taVector2i& v) { x *= v.x; y *= v.y; return *this; }
  taVector2i& operator*=(int v) { x *= v; y *= v; return *this; }
  taVector2i operator*(const taVector2i& v) const { taVector2i r(*this); r *= v; return r; }
  taVector2i operator*(int v) const { taVector2i r(*this); r *= v; return r; }
  taVector2i& operator/=(const taVector2i& v) { x = v.x ? x / v.x : 0; y = v.y ? y / v.y : 0; return *this; }
  taVector2i& operator/=(int v) { x = v ? x / v : 0; y = v ? y / v : 0; return *this; }
  taVector2i operator/(const taVector2i& v) const { taVector2i r(*this); r /= v; return r; }
  taVector2i operator/(int v) const { taVector2i r(*this); r /= v; return r; }
  taVector2i operator-() const { taVector2i r(*this); r.x = -x; r.y = -y; return r; }
  bool operator==(const taVector2i& v) const { return x == v.x && y == v.y; }
  bool operator!=(const taVector2i& v) const { return !(*this == v); }
  bool operator<(const taVector2i& v) const { return x < v.x && y < v.y; }
  bool operator>(const taVector2i& v) const { return x > v.x && y > v.y; }
  bool operator<=(const taVector2i& v) const { return x <= v.x && y <= v.y; }
  bool operator>=(const taVector2i& v) const { return x >= v.x && y >= v.y; }
  bool operator==(int v) const { return x == v && y == v; }
  bool operator!=(int v) const { return !(*this == v); }
  int Sum() const { return x + y; }
  int Product() const { return x * y; }
  int SqMag() const { return x * x + y * y; }
  float Mag() const;
  int SqDist(const taVector2i& v) const { return (*this - v).SqMag(); }
  float Dist(const taVector2i& v) const { return (*this - v).Mag(); }
  int Dot(const taVector2i& v) const { return x * v.x + y * v.y; }
  int MinVal() const;   // the smallest element
  int MaxVal() const;   // the largest element
  // element-wise smaller / larger of this and v
  taVector2i Min(const taVector2i& v) const { taVector2i r(*this); if (v.x < r.x) r.x = v.x; if (v.y < r.y) r.y = v.y; return r; }
  taVector2i Max(const taVector2i& v) const { taVector2i r(*this); if (v.x > r.x) r.x = v.x; if (v.y > r.y) r.y = v.y; return r; }
  void SetMin(const taVector2i& v) { *this = Min(v); }
  void SetMax(const taVector2i& v) { *this = Max(v); }
  taVector2i Abs() const;
  // folds each element into 0 .. g-1 (modulo, also for negative values); true when it moved
  bool Wrap(const taVector2i& g);
  // clamps each element into 0 .. g-1; true when it had to
  bool Clip(const taVector2i& g);
  // wraps elements that lie within half a size outside 0 .. g-1; false when in range already
  bool WrapHalf(const taVector2i& g);
  // makes the elements cover n as near to a square as possible (x >= y), product >= n
  void FitN(int n);
  // for a wrapped grid of size geom: the shortest signed distance along one axis from ctr to
  // pos, dist is set to it and true returned when the wrapped way round (within half) is
  // the shorter; used to reach across the edge of a wrapped layer
  static bool WrapMinDistOne(int& pos, int& dist, int geom, int ctr, int half);
  taString GetStr() const;   // "(x, y)"
  taString GetDisplayName() const override { return GetStr(); }

  TA_SIMPLE_BASEFUNS(taVector2i, taOBase);
 private:
  void Initialize() { x = 0; y = 0; }
  void Destroy() {}
};

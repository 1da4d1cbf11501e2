#pragma once
// Small matrix helpers of the arm's files: the arm's vectors are float_Matrix of geometry
// (1, n) and its tables of points (3, N), one point per row; a 3x3 rotation is stored by rows.
// Geometry is set only when it differs, so the per-step vectors keep their storage.
//
// V3 is a plain 3-vector for the per-step arithmetic: a taVector3f is a reflected object whose
// temporaries and copies cost far more than the sums they carry.

#include "float_Matrix.h"
#include "taVector3f.h"

#include <algorithm>
#include <cmath>

namespace ve_arm {

struct V3 {
  float x = 0, y = 0, z = 0;
  V3() = default;
  V3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
  explicit V3(const taVector3f& v) : x(v.x), y(v.y), z(v.z) {}
  V3 operator+(const V3& o) const { return V3(x + o.x, y + o.y, z + o.z); }
  V3 operator-(const V3& o) const { return V3(x - o.x, y - o.y, z - o.z); }
  V3 operator*(float s) const { return V3(x * s, y * s, z * s); }
  float Dot(const V3& o) const { return x * o.x + y * o.y + z * o.z; }
  V3 Cross(const V3& o) const { return V3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x); }
  float SqMag() const { return Dot(*this); }
  float Mag() const { return std::sqrt(SqMag()); }
  float Dist(const V3& o) const { return (*this - o).Mag(); }
  void To(taVector3f& v) const { v.x = x; v.y = y; v.z = z; }
};

inline void Vec(float_Matrix& m, int n) {
  if (m.dims() != 2 || m.dim(0) != 1 || m.dim(1) != n) m.SetGeom(2, 1, n);
}
inline void Geom(float_Matrix& m, int d0, int d1) {
  if (m.dims() != 2 || m.dim(0) != d0 || m.dim(1) != d1) m.SetGeom(2, d0, d1);
}
inline void Zero(float_Matrix& m) { std::fill(m.el, m.el + m.size, 0.0f); }
inline void ZeroVec(float_Matrix& m, int n) { Vec(m, n); Zero(m); }

inline int Rows(const float_Matrix& m) { return m.size / 3; }
inline float* Row(float_Matrix& m, int i) { return m.el + 3 * i; }
inline const float* Row(const float_Matrix& m, int i) { return m.el + 3 * i; }
inline V3 RowVec(const float_Matrix& m, int i) { const float* r = Row(m, i); return V3(r[0], r[1], r[2]); }

// M p for a 3x3 M by rows
inline V3 Turn(const float* M, const V3& p) {
  return V3(M[0] * p.x + M[1] * p.y + M[2] * p.z, M[3] * p.x + M[4] * p.y + M[5] * p.z,
            M[6] * p.x + M[7] * p.y + M[8] * p.z);
}
// every row p of src turned into M p (the table times M transposed); dst may be src
inline void TurnRows(float_Matrix& dst, const float_Matrix& src, const float* M) {
  const int n = Rows(src);
  Geom(dst, 3, n);
  for (int i = 0; i < n; ++i) {
    const V3 p = Turn(M, RowVec(src, i));
    float* d = Row(dst, i);
    d[0] = p.x; d[1] = p.y; d[2] = p.z;
  }
}

// whether the muscle from a to c wraps around the bending line p1-p2 (mirrored for the left
// arm); p3 gets the wrapping point when it does (VEArm::Bender)
bool Bend(bool left, V3& p3, const V3& a, const V3& c, const V3& p1, const V3& p2);

}  // namespace ve_arm

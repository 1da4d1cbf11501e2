#pragma once
// Small matrix helpers of the arm's files: the arm's vectors are float_Matrix of geometry
// (1, n) and its tables of points (3, N), one point per row; a 3x3 rotation is stored by rows.
// Geometry is set only when it differs, so the per-step vectors keep their storage.

#include "float_Matrix.h"
#include "taVector3f.h"

#include <algorithm>

namespace ve_arm {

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
inline taVector3f RowVec(const float_Matrix& m, int i) { const float* r = Row(m, i); return taVector3f(r[0], r[1], r[2]); }

// M p for a 3x3 M by rows
inline taVector3f Turn(const float* M, const taVector3f& p) {
  return taVector3f(M[0] * p.x + M[1] * p.y + M[2] * p.z, M[3] * p.x + M[4] * p.y + M[5] * p.z,
                    M[6] * p.x + M[7] * p.y + M[8] * p.z);
}
// every row p of src turned into M p (the table times M transposed); dst may be src
inline void TurnRows(float_Matrix& dst, const float_Matrix& src, const float* M) {
  const int n = Rows(src);
  Geom(dst, 3, n);
  for (int i = 0; i < n; ++i) {
    const taVector3f p = Turn(M, RowVec(src, i));
    float* d = Row(dst, i);
    d[0] = p.x; d[1] = p.y; d[2] = p.z;
  }
}

}  // namespace ve_arm

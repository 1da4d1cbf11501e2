#pragma once
// taQuaternion: a rotation as the unit quaternion w + xi + yj + zk (w first, as ODE keeps it).
//
// Euler angles use one fixed convention: rotate about the fixed X axis by x, then about the
// fixed Y axis by y, then about the fixed Z axis by z (q = qz * qy * qx). ToEuler returns
// y in -pi/2 .. pi/2. ToRotMatrix writes the 3x3 matrix by rows, so that m * v = RotateVec(v).
//
// The two-axis conventions ZXZ and YXY read the same way: FromEulerZXZ(a, b, g) rotates about
// the fixed Z axis by a, then about the fixed X axis by b, then about Z by g, so its matrix
// is Rz(g) Rx(b) Rz(a) (YXY: Ry(g) Rx(b) Ry(a)). ToEulerVecZXZ / ToEulerVecYXY give the
// angles in the order of that matrix product, outermost first: e with matrix
// Rz(e.x) Rx(e.y) Rz(e.z), so FromEulerZXZ(e.z, e.y, e.x) rebuilds the rotation; e.y is in
// 0 .. pi and e.x, e.z in -pi .. pi. When e.y is 0 or pi only the sum or difference of the
// outer angles is defined: e.z is then 0.

#include "taOBase.h"
#include "taVector3f.h"
#include "taAxisAngle.h"

class taQuaternion : public taOBase {
 public:
  double w;   // real part (cos of half the angle)
  double x;
  double y;
  double z;

  taQuaternion(double ww, double xx, double yy, double zz) { Initialize(); w = ww; x = xx; y = yy; z = zz; }
  void Set(double ww, double xx, double yy, double zz) { w = ww; x = xx; y = yy; z = zz; }
  void SetIdentity() { w = 1.0; x = y = z = 0.0; }

  // --- conversions
  void FromEuler(double ex, double ey, double ez);
  void FromEulerVec(const taVector3f& e) { FromEuler(e.x, e.y, e.z); }
  void ToEuler(double& ex, double& ey, double& ez) const;
  void ToEulerVec(taVector3f& e) const;
  taVector3f EulerVec() const { taVector3f e; ToEulerVec(e); return e; }
  void FromAxisAngle(double ax, double ay, double az, double angle);
  void FromAxisAngle(const taAxisAngle& aa) { FromAxisAngle(aa.x, aa.y, aa.z, aa.rot); }
  void ToAxisAngle(taAxisAngle& aa) const;
  // ODE's dQuaternion order: w, x, y, z
  void ToODE(double* dq) const { dq[0] = w; dq[1] = x; dq[2] = y; dq[3] = z; }
  void FromODE(const double* dq) { w = dq[0]; x = dq[1]; y = dq[2]; z = dq[3]; }
  void ToRotMatrix(float* m9) const;   // 3x3, by rows
  void FromEulerZXZ(double a, double b, double g);
  void FromEulerYXY(double a, double b, double g);
  void ToEulerVecZXZ(taVector3f& e) const;
  void ToEulerVecYXY(taVector3f& e) const;

  // --- composition: each applies the new rotation after the current one
  void RotateAxis(double ax, double ay, double az, double angle);
  void RotateEuler(double ex, double ey, double ez);
  void RotateEulerZXZ(double a, double b, double g);
  void RotateEulerYXY(double a, double b, double g);
  // rotates v in place
  void RotateVec(taVector3f& v) const;

  // --- algebra
  double SqMag() const { return w * w + x * x + y * y + z * z; }
  double Mag() const;
  void Normalize();
  taQuaternion Conjugate() const { return taQuaternion(w, -x, -y, -z); }
  taQuaternion Inverse() const;   // conjugate / |q|^2; identity for a zero quaternion
  void Invert() { *this = Inverse(); }
  // Hamilton product: (a * b) rotates by b first, then by a
  taQuaternion operator*(const taQuaternion& q) const;
  taQuaternion& operator*=(const taQuaternion& q) { *this = *this * q; return *this; }
  taQuaternion operator/(const taQuaternion& q) const { return *this * q.Inverse(); }
  taQuaternion& operator/=(const taQuaternion& q) { *this = *this / q; return *this; }
  taQuaternion operator*(double s) const { return taQuaternion(w * s, x * s, y * s, z * s); }
  bool operator==(const taQuaternion& q) const { return w == q.w && x == q.x && y == q.y && z == q.z; }
  bool operator!=(const taQuaternion& q) const { return !(*this == q); }
  taString GetDisplayName() const override;

  TA_SIMPLE_BASEFUNS(taQuaternion, taOBase);
 private:
  void Initialize() { SetIdentity(); }
  void Destroy() {}
};

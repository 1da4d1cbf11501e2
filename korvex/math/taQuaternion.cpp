#include "taQuaternion.h"

#include <algorithm>
#include <cmath>

TA_TYPE_REG(taQuaternion, taOBase, "quaternion representation of 3D rotation (w, x, y, z)", "INLINE") {
  reg.Member(&taQuaternion::w, "w", "", "real part: cos of half the rotation angle");
  reg.Member(&taQuaternion::x, "x", "", "x imaginary component");
  reg.Member(&taQuaternion::y, "y", "", "y imaginary component");
  reg.Member(&taQuaternion::z, "z", "", "z imaginary component");
  reg.Method(&taQuaternion::FromEuler, "FromEuler", "", "set from Euler angles (X, then Y, then Z about fixed axes)", {"ex", "ey", "ez"});
  reg.Method(&taQuaternion::RotateAxis, "RotateAxis", "", "add a rotation about an axis", {"ax", "ay", "az", "angle"});
  reg.Method(&taQuaternion::RotateEuler, "RotateEuler", "", "add a rotation by Euler angles", {"ex", "ey", "ez"});
  reg.Method(&taQuaternion::FromEulerZXZ, "FromEulerZXZ", "", "set from Euler angles: Z by a, then X by b, then Z by g (fixed axes)", {"a", "b", "g"});
  reg.Method(&taQuaternion::FromEulerYXY, "FromEulerYXY", "", "set from Euler angles: Y by a, then X by b, then Y by g (fixed axes)", {"a", "b", "g"});
  reg.Method(&taQuaternion::RotateEulerZXZ, "RotateEulerZXZ", "", "add a rotation by Z-X-Z Euler angles", {"a", "b", "g"});
  reg.Method(&taQuaternion::RotateEulerYXY, "RotateEulerYXY", "", "add a rotation by Y-X-Y Euler angles", {"a", "b", "g"});
  reg.Method(&taQuaternion::Normalize, "Normalize", "", "scale to unit length");
  reg.Method(&taQuaternion::Mag, "Mag", "", "length of the quaternion");
}

double taQuaternion::Mag() const { return std::sqrt(SqMag()); }

// The conversions and compositions below work on plain doubles: they run per body and step in
// physics read-back, where a temporary reflected object (and its copy) would cost more than
// the arithmetic.
namespace {
struct Q4 { double w, x, y, z; };
Q4 unit(const taQuaternion& q) {
  double m = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  if (!(m > 0.0)) return {1.0, 0.0, 0.0, 0.0};
  return {q.w / m, q.x / m, q.y / m, q.z / m};
}
// r * q: rotates by q first, then by r
void pre_multiply(taQuaternion& q, const Q4& r) {
  q.Set(r.w * q.w - r.x * q.x - r.y * q.y - r.z * q.z,
        r.w * q.x + r.x * q.w + r.y * q.z - r.z * q.y,
        r.w * q.y - r.x * q.z + r.y * q.w + r.z * q.x,
        r.w * q.z + r.x * q.y - r.y * q.x + r.z * q.w);
}
}  // namespace

void taQuaternion::Normalize() {
  double m = Mag();
  if (m > 0.0) { w /= m; x /= m; y /= m; z /= m; }
  else SetIdentity();
}

taQuaternion taQuaternion::Inverse() const {
  double m2 = SqMag();
  if (!(m2 > 0.0)) return taQuaternion(1.0, 0.0, 0.0, 0.0);
  return taQuaternion(w / m2, -x / m2, -y / m2, -z / m2);
}

// (this * q) rotates by q first, then by this
taQuaternion taQuaternion::operator*(const taQuaternion& q) const {
  return taQuaternion(w * q.w - x * q.x - y * q.y - z * q.z,
                      w * q.x + x * q.w + y * q.z - z * q.y,
                      w * q.y - x * q.z + y * q.w + z * q.x,
                      w * q.z + x * q.y - y * q.x + z * q.w);
}

void taQuaternion::FromEuler(double ex, double ey, double ez) {
  double cx = std::cos(0.5 * ex), sx = std::sin(0.5 * ex);
  double cy = std::cos(0.5 * ey), sy = std::sin(0.5 * ey);
  double cz = std::cos(0.5 * ez), sz = std::sin(0.5 * ez);
  // qz * qy * qx
  w = cz * cy * cx + sz * sy * sx;
  x = cz * cy * sx - sz * sy * cx;
  y = cz * sy * cx + sz * cy * sx;
  z = sz * cy * cx - cz * sy * sx;
}

void taQuaternion::ToEuler(double& ex, double& ey, double& ez) const {
  Q4 q = unit(*this);
  ex = std::atan2(2.0 * (q.w * q.x + q.y * q.z), 1.0 - 2.0 * (q.x * q.x + q.y * q.y));
  ey = std::asin(std::clamp(2.0 * (q.w * q.y - q.z * q.x), -1.0, 1.0));
  ez = std::atan2(2.0 * (q.w * q.z + q.x * q.y), 1.0 - 2.0 * (q.y * q.y + q.z * q.z));
}

void taQuaternion::ToEulerVec(taVector3f& e) const {
  double ex, ey, ez;
  ToEuler(ex, ey, ez);
  e.Set((float)ex, (float)ey, (float)ez);
}

void taQuaternion::FromAxisAngle(double ax, double ay, double az, double angle) {
  double m = std::sqrt(ax * ax + ay * ay + az * az);
  if (!(m > 0.0)) { SetIdentity(); return; }
  double s = std::sin(0.5 * angle) / m;
  Set(std::cos(0.5 * angle), ax * s, ay * s, az * s);
}

void taQuaternion::ToAxisAngle(taAxisAngle& aa) const {
  Q4 q = unit(*this);
  if (q.w < 0.0) q = {-q.w, -q.x, -q.y, -q.z};   // the same rotation, angle in 0 .. pi
  double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  if (s < 1e-12) { aa.SetXYZR(0.0f, 0.0f, 1.0f, 0.0f); return; }
  aa.SetXYZR((float)(q.x / s), (float)(q.y / s), (float)(q.z / s), (float)(2.0 * std::atan2(s, q.w)));
}

void taQuaternion::RotateAxis(double ax, double ay, double az, double angle) {
  double m = std::sqrt(ax * ax + ay * ay + az * az);
  if (!(m > 0.0)) return;   // no axis: the identity
  double s = std::sin(0.5 * angle) / m;
  pre_multiply(*this, {std::cos(0.5 * angle), ax * s, ay * s, az * s});
}

void taQuaternion::RotateEuler(double ex, double ey, double ez) {
  double cx = std::cos(0.5 * ex), sx = std::sin(0.5 * ex);
  double cy = std::cos(0.5 * ey), sy = std::sin(0.5 * ey);
  double cz = std::cos(0.5 * ez), sz = std::sin(0.5 * ez);
  pre_multiply(*this, {cz * cy * cx + sz * sy * sx, cz * cy * sx - sz * sy * cx,
                       cz * sy * cx + sz * cy * sx, sz * cy * cx - cz * sy * sx});
}

void taQuaternion::ToRotMatrix(float* m) const {
  Q4 q = unit(*this);
  double xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  double xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  double wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  m[0] = (float)(1 - 2 * (yy + zz)); m[1] = (float)(2 * (xy - wz));     m[2] = (float)(2 * (xz + wy));
  m[3] = (float)(2 * (xy + wz));     m[4] = (float)(1 - 2 * (xx + zz)); m[5] = (float)(2 * (yz - wx));
  m[6] = (float)(2 * (xz - wy));     m[7] = (float)(2 * (yz + wx));     m[8] = (float)(1 - 2 * (xx + yy));
}

void taQuaternion::RotateVec(taVector3f& v) const {
  float m[9];
  ToRotMatrix(m);
  float vx = v.x, vy = v.y, vz = v.z;
  v.Set(m[0] * vx + m[1] * vy + m[2] * vz, m[3] * vx + m[4] * vy + m[5] * vz,
        m[6] * vx + m[7] * vy + m[8] * vz);
}

taString taQuaternion::GetDisplayName() const {
  return "(" + taString(w) + ", " + taString(x) + ", " + taString(y) + ", " + taString(z) + ")";
}

namespace {
// a rotation by angle about one coordinate axis (0 = X, 1 = Y, 2 = Z)
taQuaternion axis_rot(int axis, double angle) {
  double c = std::cos(0.5 * angle), s = std::sin(0.5 * angle);
  return taQuaternion(c, axis == 0 ? s : 0.0, axis == 1 ? s : 0.0, axis == 2 ? s : 0.0);
}
// the rotation matrix by rows, in double so that the angles read from it keep their precision
void rot_matrix(const taQuaternion& q0, double* m) {
  taQuaternion q(q0);
  q.Normalize();
  double xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  double xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  double wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  m[0] = 1 - 2 * (yy + zz); m[1] = 2 * (xy - wz);     m[2] = 2 * (xz + wy);
  m[3] = 2 * (xy + wz);     m[4] = 1 - 2 * (xx + zz); m[5] = 2 * (yz - wx);
  m[6] = 2 * (xz - wy);     m[7] = 2 * (yz + wx);     m[8] = 1 - 2 * (xx + yy);
}
}  // namespace

void taQuaternion::FromEulerZXZ(double a, double b, double g) {
  *this = axis_rot(2, g) * axis_rot(0, b) * axis_rot(2, a);
}

void taQuaternion::FromEulerYXY(double a, double b, double g) {
  *this = axis_rot(1, g) * axis_rot(0, b) * axis_rot(1, a);
}

void taQuaternion::RotateEulerZXZ(double a, double b, double g) {
  taQuaternion r;
  r.FromEulerZXZ(a, b, g);
  *this = r * *this;
}

void taQuaternion::RotateEulerYXY(double a, double b, double g) {
  taQuaternion r;
  r.FromEulerYXY(a, b, g);
  *this = r * *this;
}

// For R = Rz(p) Rx(b) Rz(q): R22 = cos b, (R02, -R12) = sin b (sin p, cos p),
// (R20, R21) = sin b (sin q, cos q); with sin b = 0, R = Rz(p +- q) and q is taken as 0.
void taQuaternion::ToEulerVecZXZ(taVector3f& e) const {
  double m[9];
  rot_matrix(*this, m);
  double sb = std::sqrt(m[2] * m[2] + m[5] * m[5]);
  if (sb < 1e-9) {
    e.Set((float)std::atan2(m[3], m[0]), m[8] > 0 ? 0.0f : (float)3.14159265358979323846, 0.0f);
    return;
  }
  e.Set((float)std::atan2(m[2], -m[5]), (float)std::atan2(sb, m[8]), (float)std::atan2(m[6], m[7]));
}

// For R = Ry(p) Rx(b) Ry(q): R11 = cos b, (R10, -R12) = sin b (sin q, cos q),
// (R01, R21) = sin b (sin p, cos p); with sin b = 0, q is taken as 0 and (-R20, R00) =
// (sin p, cos p).
void taQuaternion::ToEulerVecYXY(taVector3f& e) const {
  double m[9];
  rot_matrix(*this, m);
  double sb = std::sqrt(m[3] * m[3] + m[5] * m[5]);
  if (sb < 1e-9) {
    e.Set((float)std::atan2(-m[6], m[0]), m[4] > 0 ? 0.0f : (float)3.14159265358979323846, 0.0f);
    return;
  }
  e.Set((float)std::atan2(m[1], m[7]), (float)std::atan2(sb, m[4]), (float)std::atan2(m[3], -m[5]));
}

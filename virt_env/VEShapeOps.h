#pragma once
// VEShapeOps: the pieces that bodies and statics, and objects and spaces, share although
// they are separate classes with enums of their own: scaling a shape along its long axis,
// following a chain of relative references, and making a collision sub-space inside the
// world's space. Templates over the owning class, so each keeps its own member names.

#include "taGroup.h"
#include "taQuaternion.h"

#include <cmath>

namespace ve_ops {

// positions and sizes beyond this many metres overflow the cell numbers of ODE's hash spaces
// (an assertion that ends the process), and no scene needs them
constexpr float kMaxCoord = 1e9f;
inline bool UsableCoord(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoord; }
template <class V> bool UsableCoords(const V& v) { return UsableCoord(v.x) && UsableCoord(v.y) && UsableCoord(v.z); }
// sizes from a micrometre up: below, a body's inertia can vanish and fail ODE's mass check
constexpr float kMinSize = 1e-6f;
inline bool UsableSize(float v) { return UsableCoord(v) && v >= kMinSize; }

// a sy or sz of 0 or less takes sx; capsules and cylinders scale along their long axis
template <class T> void ScaleShape(T* s, float sx, float sy, float sz) {
  if (!(sy > 0.0f)) sy = sx;
  if (!(sz > 0.0f)) sz = sx;
  switch (s->shape) {
    case T::SPHERE: s->radius *= sx; break;
    case T::CAPSULE: case T::CYLINDER:
      if (s->long_axis == T::LONG_X) { s->length *= sx; s->radius *= sy; }
      else if (s->long_axis == T::LONG_Y) { s->length *= sy; s->radius *= sx; }
      else { s->length *= sz; s->radius *= sx; }
      break;
    case T::BOX: s->box.x *= sx; s->box.y *= sy; s->box.z *= sz; break;
    default: break;
  }
}

// the quarter turn that lays ODE's Z-long capsules and cylinders along long_axis (sign -1
// applies it, +1 undoes it); the angle is 1.5708, not pi/2 exactly
constexpr double kLongTurn = 1.5708;
// q = q * r for the quarter turn r about X (axis 0) or Y (axis 1), without trigonometry:
// bodies apply it to every read-back. The turn acts in the body's own frame (first), so a
// rotated LONG_Y capsule lies along its rotated y axis, and the user's rotation read back
// from a turned body is the one that was set.
inline void QuarterTurn(taQuaternion& q, int axis, double sign) {
  static const double c = std::cos(0.5 * kLongTurn), s0 = std::sin(0.5 * kLongTurn);
  const double s = sign * s0;
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  if (axis == 0) q.Set(c * w - s * x, c * x + s * w, c * y + s * z, c * z - s * y);
  else q.Set(c * w - s * y, c * x - s * z, c * y + s * w, c * z + s * x);
}
template <class T> void LongAxisTurn(const T* s, taQuaternion& q, double sign) {
  if (s->shape != T::CAPSULE && s->shape != T::CYLINDER) return;
  if (s->long_axis == T::LONG_X) QuarterTurn(q, 1, sign);
  else if (s->long_axis == T::LONG_Y) QuarterTurn(q, 0, sign);
}

// every leaf of g in the group's leaf order (its own elements, then each sub-group, depth
// first), without the general leaf iterator: the per-step passes use it
template <class T, class F> void ForLeaves(const taGroup<T>& g, F&& f) {
  for (int i = 0; i < g.size; ++i) f(g.FastEl(i));
  for (int i = 0; i < g.gp.size; ++i) ForLeaves(*static_cast<const taGroup<T>*>(g.FastGp_(i)), f);
}

// the chain of references from first (next(x) gives x's reference, or null when x is not
// relative) comes back to self
template <class T, class Next> bool RefLoops(const T* self, const T* first, Next next) {
  const T* x = first;
  for (int n = 0; x && n < 100000; ++n) {
    if (x == self) return true;
    x = next(x);
  }
  return x != nullptr;
}

}  // namespace ve_ops

/*
 * Computes the pull of a muscle along the line between its insertion points, or toward the
 * wrapping point when it bends. ContractInto is the common entry: each class scales the unit
 * vector from PullDir by its own force law, from the plain stimulus to the filtered,
 * speed-dependent Hill force. Both derived classes estimate speed from stored past lengths, so
 * InitBuffs has to run once the insertion points and the arm's step are known, and UpOld once per
 * step to shift the history.
 */
#include "VEMuscle.h"
#include "VELinearMuscle.h"
#include "VEHillMuscle.h"
#include "VEMuscle_List.h"
#include "VEWorld.h"
#include "VEArm.h"
#include "SmartRefReg.h"

#include <algorithm>
#include <cmath>

TA_SMARTREF_REG(VEMuscleRef, "NO_INSTANCE SMART_POINTER");
TA_SMARTREF_REG(VELinearMuscleRef, "NO_INSTANCE SMART_POINTER");
TA_SMARTREF_REG(VEHillMuscleRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(VEMuscle, taNBase, "the basic stuff for all muscles", "CAT_VirtEnv") {
  reg.Member(&VEMuscle::IPprox, "IPprox", "", "proximal/medial insertion point");
  reg.Member(&VEMuscle::IPdist, "IPdist", "", "distal/lateral insertion point");
  reg.Member(&VEMuscle::p3, "p3", "", "point of intersection with the bending line");
  reg.Member(&VEMuscle::bend, "bend", "", "true if the muscle is currently bending");
  reg.Method(&VEMuscle::Length, "Length", "", "current path length of the muscle");
  reg.Method(&VEMuscle::Speed, "Speed", "", "muscle's contraction speed one world stepsize ago");
  reg.Method(&VEMuscle::UpOld, "UpOld", "", "update past values stored");
  reg.Method(&VEMuscle::InitBuffs, "InitBuffs", "", "Initialize the buffers that store past values");
  reg.Method(&VEMuscle::Old_Length, "Old_Length", "", "Delayed value of muscle length");
  reg.Method(&VEMuscle::Old_Speed, "Old_Speed", "", "Delayed value of muscle speed");
  reg.Method(&VEMuscle::GetArm, "GetArm", "", "Get pointer to VEArm containing muscle");
}

TA_TYPE_REG(VELinearMuscle, VEMuscle, "A muscle that exerts force proportional to its input", "CAT_VirtEnv") {
  reg.Member(&VELinearMuscle::gain, "gain", "", "force per unit stimulus");
  reg.Member(&VELinearMuscle::old_length1, "old_length1", "", "length one step ago");
  reg.Member(&VELinearMuscle::old_length2, "old_length2", "", "length two steps ago");
}

TA_TYPE_REG(VEHillMuscle, VEMuscle,
            "A Hill-type muscle: exponential recruitment, a second-order calcium filter and a force-velocity factor",
            "CAT_VirtEnv") {
  reg.Member(&VEHillMuscle::len_buf, "len_buf", "", "past lengths, newest last");
  reg.Member(&VEHillMuscle::dlen_buf, "dlen_buf", "", "past speeds, newest last");
  reg.Member(&VEHillMuscle::d_steps, "d_steps", "", "the reflex delay d in world steps (set by InitBuffs, at least 1)");
  reg.Member(&VEHillMuscle::M, "M", "", "low-pass filter variable (the filtered force)");
  reg.Member(&VEHillMuscle::dM, "dM", "", "derivative of M");
  reg.Member(&VEHillMuscle::tau2, "tau2", "READ_ONLY", "tau squared, used by the filter (follows tau)");
  reg.Member(&VEHillMuscle::mu, "mu", "DEF_0.06", "[s] dependence of the muscle's threshold length on velocity");
  reg.Member(&VEHillMuscle::c, "c", "DEF_112", "[1/m] form parameter (gain of the exponential)");
  reg.Member(&VEHillMuscle::rho, "rho", "", "[N] force-generating capability (proportional to cross-sectional area)");
  reg.Member(&VEHillMuscle::tau, "tau", "DEF_0.015", "[s] calcium kinetics time constant");
  reg.Member(&VEHillMuscle::d, "d", "DEF_0.025", "[s] reflex delay");
  reg.Member(&VEHillMuscle::f1, "f1", "DEF_0.82", "first force-velocity coefficient");
  reg.Member(&VEHillMuscle::f2, "f2", "DEF_0.5", "second force-velocity coefficient");
  reg.Member(&VEHillMuscle::f3, "f3", "DEF_0.43", "third force-velocity coefficient");
  reg.Member(&VEHillMuscle::f4, "f4", "DEF_58", "[s/m] fourth force-velocity coefficient");
  reg.Member(&VEHillMuscle::k, "k", "", "[N/m] passive stiffness");
  reg.Member(&VEHillMuscle::r, "r", "", "[m] resting length");
}

TA_TYPE_REG(VEMuscle_List, taList<VEMuscle>, "group of linear muscles", "CAT_VirtEnv") {}

// ---------------------------------------------------------------- VEMuscle

void VEMuscle::Initialize() {
  IPprox = 0.0f;
  IPdist = 0.1f;
  p3 = 0.0f;
  bend = false;
}

namespace {
inline float Dist(const taVector3f& a, const taVector3f& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
inline void Scale3(float* f, float s) { f[0] *= s; f[1] *= s; f[2] *= s; }
}  // namespace

// Points from the distal end toward the next point on the path. With IPprox at the origin and
// IPdist at (0, 3, 4), the distance is 5 and the result (0, -0.6, -0.8). Coinciding points give a
// zero vector, hence no force, instead of a division by zero.
void VEMuscle::PullDir(float* d) const {
  const taVector3f& to = bend ? p3 : IPprox;
  d[0] = to.x - IPdist.x; d[1] = to.y - IPdist.y; d[2] = to.z - IPdist.z;
  const float m = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (m > 0.0f) Scale3(d, 1.0f / m);
  else d[0] = d[1] = d[2] = 0.0f;
}

float VEMuscle::Length() {
  if (bend) return Dist(IPprox, p3) + Dist(p3, IPdist);
  return Dist(IPprox, IPdist);
}

// Goes through the virtual ContractInto, so a derived class changes both forms by overriding that
// one.
taVector3f VEMuscle::Contract(float stim) {
  float f[3];
  ContractInto(stim, f);
  return taVector3f(f[0], f[1], f[2]);
}

void VEMuscle::ContractInto(float stim, float* f) {
  PullDir(f);
  // A negative stimulus counts as zero: a muscle pulls but does not push.
  Scale3(f, std::max(stim, 0.0f));
}

VEArm* VEMuscle::GetArm() { return GetMyOwner<VEArm>(); }

// The result is always above zero, which Speed, InitBuffs and the Hill filter rely on when they
// divide by it or integrate with it. Outside an arm, or with an arm whose step is not positive, it
// is 5 ms.
float VEMuscle::ArmStep() {
  if (VEArm* a = GetArm()) return a->world_step > 0.0f ? a->world_step : 0.005f;
  return 0.005f;
}

// ---------------------------------------------------------------- VELinearMuscle

void VELinearMuscle::Initialize() {
  gain = 1.0f;
  old_length1 = old_length2 = Length();
}

void VELinearMuscle::ContractInto(float stim, float* f) {
  PullDir(f);
  Scale3(f, gain * std::max(stim, 0.0f));
}
// Difference over two steps, which holds when this is called before the step's UpOld. A length of
// 0.120 against 0.119 two steps ago at 5 ms gives 0.001 / 0.01 = 0.1.
float VELinearMuscle::Speed() { return (Length() - old_length2) / (2.0f * ArmStep()); }
// The older value must be shifted first, or both would end up holding the current length.
void VELinearMuscle::UpOld() { old_length2 = old_length1; old_length1 = Length(); }
// Equal past lengths make the speed zero until the muscle moves.
void VELinearMuscle::InitBuffs() { old_length1 = old_length2 = Length(); }

// ---------------------------------------------------------------- VEHillMuscle

namespace {
// the recruitment drive rho (e^(c s) - 1) is bounded here: far above what the force cap lets
// through, low enough that M and dM stay finite floats and come back down within a few tau
constexpr double kMaxDrive = 1e5;
constexpr double kMaxM = 1e6;
constexpr double kMaxDM = 1e9;
}  // namespace

void VEHillMuscle::Initialize() {
  d_steps = 5;
  M = dM = 0.0f;
  // The square of the default tau, 0.015 * 0.015; UpdateAfterEdit_impl keeps the two together
  // after an edit.
  tau2 = 0.000225f;
  mu = 0.06f;
  c = 112.0f;
  rho = 15.0f;
  tau = 0.015f;
  d = 0.025f;
  f1 = 0.82f; f2 = 0.5f; f3 = 0.43f; f4 = 58.0f;
  k = 200.0f;
  r = 0.12f;
}

void VEHillMuscle::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  tau2 = tau * tau;   // mended: the filter follows an edited tau
}

// Advances the filter state M and dM by one step as well as returning the force, so a second call
// within a step would move the muscle on twice as far. The stimulus is bounded, turned into a
// drive, filtered, scaled by speed and capped, in that order.
void VEHillMuscle::ContractInto(float stim, float* f) {
  const double dt = ArmStep();
  double s = stim < kMaxStim ? stim : kMaxStim;   // NaN does not compare below 8 either
  if (s < 0.0) s = 0.0;
  // mended: exp(c s) - 1, so that no stimulus recruits no force (the law was exp(c s - 1),
  // a standing tone of rho/e); double, and a bounded drive, so that M never overflows
  const double ex = std::min((double)c * s, 700.0);
  const double drive = std::min((double)rho * (std::exp(ex) - 1.0), kMaxDrive);
  const double t2 = tau2 > 0.0f ? (double)tau2 : (double)tau * tau;
  // One step of tau^2 M'' + 2 tau M' + M = drive, a critically damped filter. M moves with the old
  // dM, and dM then uses the new M. From rest with a drive of 100 and 5 ms steps, the first call
  // leaves M at 0 and raises dM to about 2222; the second brings M to about 11.
  double m = (double)M + (double)dM * dt;
  double dm = (double)dM + dt * (drive - m - 2.0 * tau * (double)dM) / t2;
  // A state that is not finite would feed itself in later steps, so it is dropped to zero before
  // being stored.
  if (!std::isfinite(m)) m = 0.0;
  if (!std::isfinite(dm)) dm = 0.0;
  M = (float)std::clamp(m, -kMaxM, kMaxM);
  dM = (float)std::clamp(dm, -kMaxDM, kMaxDM);
  const double v = Speed();
  // The factor grows as the muscle lengthens and falls as it shortens; at zero speed the default
  // coefficients give about 1.02.
  double F = ((double)f1 + (double)f2 * std::atan((double)f3 + (double)f4 * v)) * (double)M;
  if (!(F < kMaxForce)) F = kMaxForce;   // NaN too
  PullDir(f);
  Scale3(f, (float)F);
}

// Fills the history as if the muscle had rested at its present length. It sets d_steps first
// because that is the size of both buffers: 0.025 s at 5 ms gives 5 entries. The filter state M
// and dM is left as it is.
void VEHillMuscle::InitBuffs() {
  const float dt = ArmStep();
  // a delay below one step is no delay; the tolerance keeps an exact multiple of the step
  // (0.025 s at 5 ms) from rounding up a step in float
  d_steps = std::max(1, (int)std::ceil(d / dt - 1e-4f));
  len_buf.Reset();
  dlen_buf.Reset();
  const float len = Length();
  for (int i = 0; i < d_steps; ++i) {
    len_buf.CircAddLimit(len, d_steps);
    dlen_buf.CircAddLimit(0.0f, d_steps);
  }
}

float VEHillMuscle::Speed() {
  // With the newest entry last and d_steps at 5, index 3 is the second newest, two steps old
  // before this step's UpOld. That matches the two steps in the divisor.
  const int i = d_steps - 2;
  // an entry the buffer does not hold (d_steps below 2, or before InitBuffs) reads as the
  // current length: speed 0
  const float old = len_buf.CircInRange(i) ? len_buf.CircSafeEl(i) : Length();
  return (Length() - old) / (2.0f * ArmStep());
}

void VEHillMuscle::UpOld() {
  // Limiting to d_steps keeps the buffer at the size from which Speed derives its index.
  len_buf.CircAddLimit(Length(), d_steps);
  dlen_buf.CircAddLimit(Speed(), d_steps);
}

/*
 * Turns a joint's normalized angle into a muscle force and torque, once per world step. Init fixes
 * the step size, the resting and current length and empties the two delay buffers; after it,
 * Compute_Force is meant to run once per step, because the buffers and the force filter count
 * calls, not time. Data flows from angle to length and speed, through the delay into an activation
 * measured against lambda, then through an exponential, a low-pass filter and a force-velocity
 * factor to the torque. SetTargAngle only moves lambda, so a new target shows in the force at the
 * next Compute_Force.
 */
#include "VELambdaMuscle.h"

#include <algorithm>
#include <cmath>

TA_TYPE_REG(VELambdaMuscle, taNBase,
            "Lambda-model muscle, used in context of a VE arm joint -- as a fairly accurate simplification, we assume a linear relationship between joint angle and muscle length, and a constant moment arm (accurate for extensors)",
            "CAT_VirtEnv") {
  reg.Enum<VELambdaMuscle::MuscleType>("MuscleType", {
      {"FLEXOR", 0, "pulls a joint closed -- toward hi stop"},
      {"EXTENSOR", 1, "pulls a joint open -- toward lo stop"},
  });
  const char* ro = "READ_ONLY SHOW";
  reg.Member(&VELambdaMuscle::lambda_norm, "lambda_norm", "",
             "normalized (0-1) desired length of the muscle: the only control signal");
  reg.Member(&VELambdaMuscle::lambda, "lambda", ro, "desired length in muscle-length units");
  reg.Member(&VELambdaMuscle::co_contract_pct, "co_contract_pct", "",
             "normalized (0-1) co-contraction: shortens lambda by this fraction of co_contract_len");
  reg.Member(&VELambdaMuscle::extra_force, "extra_force", "", "constant force added to the muscle's force");
  reg.Member(&VELambdaMuscle::muscle_type, "muscle_type", "", "type of muscle: decides the angle-to-length relation");
  reg.Member(&VELambdaMuscle::moment_arm, "moment_arm", "",
             "moment arm (m), positive for flexors, negative for extensors -- typical 0.02 elbow, 0.04 shoulder");
  reg.Member(&VELambdaMuscle::len_range, "len_range", "",
             "length range (m) over the joint's stop range: for flexors min = length at the hi stop, for extensors min = length at the lo stop");
  reg.Member(&VELambdaMuscle::co_contract_len, "co_contract_len", "",
             "longest extra shortening available for co-contraction -- kept below 0.95 * len_range.min");
  reg.Member(&VELambdaMuscle::rest_len, "rest_len", ro, "resting length, computed by Init from the resting angle");
  reg.Member(&VELambdaMuscle::step_size, "step_size", "READ_ONLY", "world step size in seconds, set by Init");
  reg.Member(&VELambdaMuscle::vel_damp, "vel_damp", "DEF_0.06", "(mu, s) velocity damping");
  reg.Member(&VELambdaMuscle::reflex_delay, "reflex_delay", "DEF_0.025", "(d, s) reflex delay");
  reg.Member(&VELambdaMuscle::reflex_delay_idx, "reflex_delay_idx", "READ_ONLY",
             "reflex delay in steps, computed from reflex_delay and step_size (at least 1)");
  reg.Member(&VELambdaMuscle::m_rec_grad, "m_rec_grad", "DEF_11.2", "(c) motor-neuron recruitment gradient");
  reg.Member(&VELambdaMuscle::m_mag, "m_mag", "",
             "(rho) force-generating magnitude -- typical values: biceps short head 2.1, long head 11, deltoid 14.9, pectoralis 14.9, triceps lateral head 12.1, long head 6.7");
  reg.Member(&VELambdaMuscle::ca_dt, "ca_dt", "DEF_0.015", "(tau, s) calcium time constant of a first-order filter");
  reg.Member(&VELambdaMuscle::ca_dt_cmp, "ca_dt_cmp", "READ_ONLY", "the filter rate per step: step_size / ca_dt");
  reg.Member(&VELambdaMuscle::fv1, "fv1", "DEF_0.82", "force-velocity constant offset");
  reg.Member(&VELambdaMuscle::fv2, "fv2", "DEF_0.5", "force-velocity arctangent multiplier");
  reg.Member(&VELambdaMuscle::fv3, "fv3", "DEF_0.43", "force-velocity arctangent offset");
  reg.Member(&VELambdaMuscle::fv4, "fv4", "DEF_0.58", "force-velocity velocity multiplier");
  reg.Member(&VELambdaMuscle::passive_k, "passive_k", "",
             "passive stiffness -- typical values 36.5, 190.9, 258.5, 258.5, 209.9, 116.3 for the six muscles above");
  reg.Member(&VELambdaMuscle::len, "len", ro, "current muscle length");
  reg.Member(&VELambdaMuscle::dlen, "dlen", ro, "current rate of change of length");
  reg.Member(&VELambdaMuscle::act, "act", ro, "current activation");
  reg.Member(&VELambdaMuscle::m_act_force, "m_act_force", ro, "force from activation before filtering");
  reg.Member(&VELambdaMuscle::m_force, "m_force", ro, "force after low-pass filtering by ca_dt");
  reg.Member(&VELambdaMuscle::force, "force", ro, "final force");
  reg.Member(&VELambdaMuscle::torque, "torque", ro, "final torque (force * moment_arm)");
  reg.Member(&VELambdaMuscle::len_buf, "len_buf", "READ_ONLY NO_SAVE", "past lengths for the reflex delay");
  reg.Member(&VELambdaMuscle::dlen_buf, "dlen_buf", "READ_ONLY NO_SAVE", "past length velocities for the reflex delay");
  reg.Member(&VELambdaMuscle::muscle_obj, "muscle_obj", "SCOPE_VEWorld",
             "if set, a cylinder or capsule body whose length follows the muscle's length");
  reg.Method(&VELambdaMuscle::LenFmAngle, "LenFmAngle", "CAT_Muscle", "muscle length for a normalized joint angle", {"norm_angle"});
  reg.Method(&VELambdaMuscle::Init, "Init", "CAT_Muscle",
             "initialize the muscle: world step, resting and current normalized angle, co-contraction",
             {"step_sz", "rest_norm_angle", "init_norm_angle", "co_contract"});
  reg.Method(&VELambdaMuscle::Compute_Force, "Compute_Force", "CAT_Muscle",
             "compute the force and torque for the current normalized joint angle", {"cur_norm_angle"});
  reg.Method(&VELambdaMuscle::Compute_Lambda, "Compute_Lambda", "CAT_Muscle", "compute lambda from lambda_norm and co_contract_pct");
  reg.Method(&VELambdaMuscle::SetTargAngle, "SetTargAngle", "BUTTON CAT_Muscle",
             "set the target normalized angle and the co-contraction", {"targ_norm_angle", "co_contract_pct"});
}

void VELambdaMuscle::Initialize() {
  lambda_norm = 0.5f;
  lambda = 0.1f;
  co_contract_pct = 0.2f;
  extra_force = 0.0f;
  muscle_type = FLEXOR;
  // Positive here because the default type is a flexor; the muscle joint negates it for its
  // extensors, and the torque takes its direction from this sign.
  moment_arm = 0.04f;
  len_range.Set(0.05f, 0.15f);
  // Within the cap that UpdateAfterEdit_impl applies: 0.95 * 0.05 = 0.0475.
  co_contract_len = 0.04f;
  rest_len = 0.1f;
  step_size = 0.02f;
  vel_damp = 0.06f;
  reflex_delay = 0.025f;
  // Start value only: UpdateAfterEdit_impl derives it again from the delay and the step. With
  // 0.025 s and 0.02 s that is int(1.25 + 0.5) = 1.
  reflex_delay_idx = 5;
  m_rec_grad = 11.2f;
  m_mag = 2.1f;
  ca_dt = 0.015f;
  ca_dt_cmp = step_size / ca_dt;
  fv1 = 0.82f; fv2 = 0.5f; fv3 = 0.43f; fv4 = 0.58f;
  passive_k = 0.0f;
  len = 0.1f;
  dlen = act = m_act_force = m_force = force = torque = 0.0f;
}

// Brings the derived values in line with the edited ones. The length range is refreshed before the
// cap and lambda are worked out from it, and a step size of zero or less leaves the old step
// counts and rates in place.
void VELambdaMuscle::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  len_range.UpdateAfterEdit_impl();
  if (step_size > 0.0f) {
    // mended: at least one step, so the delayed read is always inside the buffer
    reflex_delay_idx = std::max(1, (int)(reflex_delay / step_size + 0.5f));
    if (ca_dt > 0.0f) ca_dt_cmp = step_size / ca_dt;
  }
  // Must come before Compute_Lambda, which subtracts this length. Even with lambda_norm 0 and full
  // co-contraction, lambda then stays at 5% of a positive minimum or more instead of reaching
  // zero.
  if (co_contract_len > 0.95f * len_range.min) co_contract_len = 0.95f * len_range.min;
  Compute_Lambda();
}

// A flexor shortens as the angle goes from 0 to 1 and an extensor lengthens. Over 0.05 to 0.15, an
// angle of 0.25 gives a flexor 0.05 + 0.75 * 0.1 = 0.125 and an extensor 0.075. Nothing is clipped
// here, so an angle beyond a stop gives a length outside the range.
float VELambdaMuscle::LenFmAngle(float x) {
  const float y = muscle_type == EXTENSOR ? x : 1.0f - x;
  return len_range.min + y * len_range.range;
}

// Gives a fraction of the length range, not an angle: for a flexor, angle 0.25 becomes 0.75.
// Clipping first keeps the result within the range that lambda_norm allows.
float VELambdaMuscle::NormLenFmAngle(float x) {
  return (len_range.Clip(LenFmAngle(x)) - len_range.min) * len_range.scale;
}

// Writes the clamped inputs back to the members, so out-of-range settings are corrected as well as
// ignored. With range 0.05 to 0.15, lambda_norm 0.5, co-contraction 0.2 and co_contract_len 0.04,
// lambda is 0.05 + 0.05 - 0.008 = 0.092.
void VELambdaMuscle::Compute_Lambda() {
  lambda_norm = std::clamp(lambda_norm, 0.0f, 1.0f);
  co_contract_pct = std::clamp(co_contract_pct, 0.0f, 1.0f);
  lambda = lambda_norm * len_range.range + len_range.min - co_contract_pct * co_contract_len;
}

void VELambdaMuscle::SetTargAngle(float targ_norm_angle, float co_contract) {
  co_contract_pct = co_contract;
  lambda_norm = NormLenFmAngle(targ_norm_angle);
  Compute_Lambda();
}

void VELambdaMuscle::FollowMuscleObj() {
  // mended: only the length and the geometry follow; an Init here reset the body's pose and
  // velocity every step
  if (VEBody* b = muscle_obj.ptr()) b->SetLength(len);
}

void VELambdaMuscle::Compute_Force(float cur_norm_angle) {
  // Repeated each step so that a lambda_norm or co_contract_pct written directly, without
  // SetTargAngle, still takes effect.
  Compute_Lambda();
  const float l = len_range.Clip(LenFmAngle(cur_norm_angle));
  // Needs the previous step's len, so it must run before len is overwritten. Positive means the
  // muscle is lengthening.
  dlen = step_size > 0.0f ? (l - len) / step_size : 0.0f;
  len = l;
  // mended: the buffers keep reflex_delay_idx + 1 entries and the oldest, reflex_delay_idx
  // steps old, is the delayed value (the index was the delay in seconds minus one)
  const int keep = reflex_delay_idx + 1;
  len_buf.CircAddLimit(len, keep);
  dlen_buf.CircAddLimit(dlen, keep);
  // Until the buffers are full there is no value old enough to sense. With a delay of 5 steps, the
  // first five calls after Init give no activation and the sixth is the first that can;
  // extra_force and the passive term act from the start.
  if (len_buf.length < keep) {
    act = 0.0f;
  } else {
    // The muscle activates when its delayed length exceeds lambda; lengthening adds to this and
    // shortening takes away. A delayed length of 0.12 and speed of 0.1 with lambda 0.1 and damping
    // 0.06 give 0.02 + 0.006 = 0.026.
    act = len_buf.CircSafeEl(0) - lambda + vel_damp * dlen_buf.CircSafeEl(0);
    if (act < 0.0f) act = 0.0f;
  }
  // Subtracting 1 makes zero activation give exactly zero force.
  m_act_force = m_mag * (std::exp(m_rec_grad * act) - 1.0f);
  // First-order filter: each call closes the fraction ca_dt_cmp of the gap, for example a third
  // with a 0.005 s step and a 0.015 s time constant.
  m_force += ca_dt_cmp * (m_act_force - m_force);
  // At zero speed the default constants give a factor of 0.82 + 0.5 * atan(0.43), about 1.02. Only
  // the filtered force is scaled by it; the passive term is added after and turns negative below
  // the resting length.
  force = (fv1 + fv2 * std::atan(fv3 + fv4 * dlen)) * m_force + extra_force + passive_k * (len - rest_len);
  torque = force * moment_arm;
  FollowMuscleObj();
}

// The resting angle sets both the first target and the rest length, while the initial angle sets
// only the current length, so the muscle may start away from its target.
void VELambdaMuscle::Init(float step_sz, float rest_norm_angle, float init_norm_angle, float co_contract) {
  step_size = step_sz;
  lambda_norm = NormLenFmAngle(rest_norm_angle);
  rest_len = LenFmAngle(rest_norm_angle);
  // Gives the first Compute_Force a real previous length; a stale one would show up as a false
  // speed.
  len = LenFmAngle(init_norm_angle);
  co_contract_pct = co_contract;
  Compute_Lambda();
  dlen = act = m_act_force = m_force = force = torque = 0.0f;
  len_buf.Reset();
  dlen_buf.Reset();
  FollowMuscleObj();
  // Runs after step_size is set, because the delay in steps and the filter rate are derived from
  // it.
  UpdateAfterEdit();
}

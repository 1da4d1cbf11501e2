// VEArm: the per-step reaching control: sensing, the PID and error-minus-velocity
// controllers, applying the muscle forces, the error signal, gains and isochrony.
#include "VEArm.h"
#include "VEWorld.h"
#include "taMath_float.h"
#include "VEArmOps.h"

#include <algorithm>
#include <cmath>

using namespace ve_arm;

namespace {
inline float Norm(const float_Matrix& m) { return taMath_float::vec_norm(&m); }
}  // namespace

// The whole control step runs before the inherited step, so the stimuli and muscle forces of this
// step come from the pose the last physics step left.
void VEArm::Step_pre() {
  UpdateArmStep();
  inherited::Step_pre();
}

// Resets the state, makes sure there are target values to steer to, then sets up and fills the
// delay tables. Padding comes last because it needs both the tables and a sensed state.
void VEArm::StartNewReach() {
  InitState();
  CurStateFmArm();
  if (!has_target_) {
    // no target yet: the current lengths and hand place, so that the arm holds its pose (a
    // target of zero lengths drove every muscle at full force)
    Vec(targ_lens, n_musc);
    std::copy(lens.el, lens.el + n_musc, targ_lens.el);
    Vec(targ_lens_norm, n_musc);
    std::copy(lens_norm.el, lens_norm.el + n_musc, targ_lens_norm.el);
    targ_pos_abs = hand_pos_abs;
    targ_pos_rel = hand_pos_rel;
    targ_pos_norm = hand_pos_norm;
    // Sensed again so that err_len and hand_pos_err are taken against the targets just copied and
    // come out as zero. The arm has not moved between the two calls, so the hand velocity is zero
    // as well.
    CurStateFmArm();
  }
  InitArmData();
  PadArmData();
}

// The order matters: sensing gives the errors ComputeStim uses, and the present values are written
// before the delayed ones are read, so that a delay of one step can return this step's own row.
// The forces come from del_stims, not from the stims just computed.
void VEArm::UpdateArmStep() {
  if (muscles.size != n_musc || n_musc <= 0) return;   // not configured (CheckArm says why)
  // Advanced before anything else: counting from zero, the first step sees arm_time equal to
  // world_step, which ComputeIOErr and the PID derivative rely on.
  arm_time += world_step;
  CurStateFmArm();
  ComputeStim();
  WriteArmData();
  ReadArmDelData();
  ComputeIOErr();
  ApplyDelayedStim();
  IsoError();
  WriteArmInputData();
  WriteArmLogData();
}

void VEArm::CurStateFmArm() {
  const int n = std::min(n_musc, muscles.size);
  if (musc_type == HILL) {
    Vec(lens, n_musc);
    Vec(vels, n_musc);
    for (int i = 0; i < n; ++i) {
      VEMuscle* m = muscles.FastEl(i);
      lens.el[i] = m->Old_Length();
      vels.el[i] = m->Old_Speed();
    }
  } else {
    Lengths(lens);
    Vels(vels);
  }
  NormLengths(lens_norm, lens);
  NormVels(vels_norm, vels);
  targ_lens_mag = Norm(targ_lens);
  lens_mag = Norm(lens);
  vels_mag = Norm(vels);
  Vec(err_len, n_musc);
  // Positive when the muscle is shorter than its target, negative when it must shorten.
  for (int i = 0; i < n_musc; ++i) err_len.el[i] = targ_lens.SafeElAsFloat_Flat(i) - lens.el[i];
  err_len_mag = Norm(err_len);
  // The last hand place has to be saved before HandPosRel and HandPosNorm overwrite it, or the
  // velocities below would be zero.
  V3(hand_pos_rel).To(hand_pos_prv);
  V3(hand_pos_norm).To(hand_pos_norm_prv);
  HandPos(hand_pos_abs);
  HandPosRel(hand_pos_rel);
  HandPosNorm(hand_pos_norm, hand_pos_rel);
  // A displacement over one control step, not divided by world_step.
  const V3 hv = V3(hand_pos_rel) - V3(hand_pos_prv);
  hv.To(hand_vel);
  hand_vel_mag = hv.Mag();
  // Running average: with hand_vra_dt at 0.1, each step takes a tenth of the new speed and keeps
  // nine tenths of the old average.
  hand_vra = (1.0f - gains.hand_vra_dt) * hand_vra + gains.hand_vra_dt * hand_vel_mag;
  const V3 hn = V3(hand_pos_norm) - V3(hand_pos_norm_prv);
  hand_vel_norm.x = taMath_float::logistic(hn.x, gains.hand_vel_norm, 0.0f);
  hand_vel_norm.y = taMath_float::logistic(hn.y, gains.hand_vel_norm, 0.0f);
  hand_vel_norm.z = taMath_float::logistic(hn.z, gains.hand_vel_norm, 0.0f);
  const V3 he = V3(targ_pos_rel) - V3(hand_pos_rel);
  he.To(hand_pos_err);
  hand_pos_err_mag = he.Mag();
}

bool VEArm::ComputeStim() {
  if (TestWarning(targ_lens.size != n_musc, "", "The targets matrix doesn't match the number of muscles \n"))
    return false;
  // Vec leaves a vector of the right size alone, so the integral, the smoothed derivative and the
  // previous error carry over from step to step.
  for (float_Matrix* m : {&err_itg, &err_drv, &err_drv_dra, &err_len_prv, &stims, &stims_p, &stims_i, &stims_d})
    Vec(*m, n_musc);
  if (forces.dims() != 2 || forces.dim(0) != 3 || forces.dim(1) != n_musc) forces.SetGeom(2, 3, n_musc);
  bool ok = true;
  if (ctrl_type == PID) ok = ComputeStim_PID();
  else if (ctrl_type == ERR_VEL) ok = ComputeStim_EV();
  stims_mag = Norm(stims);
  gains_mag = Norm(gains_cur);
  stims_max = taMath_float::vec_max(&stims);
  gains_max = taMath_float::vec_max(&gains_cur);
  return ok;
}

bool VEArm::ComputeStim_PID() {
  const float dt = world_step;
  // False for the first two steps counted from zero. err_len_prv starts at zero, so a first
  // difference would take the whole error as a jump: 0.05 over a step of 0.005 gives a derivative
  // of 10.
  const bool drv = arm_time > 2.0f * dt;
  const float mx = pid.max_err;
  const float lim = pid.max_stim;
  const bool gained = gains_cur.size == n_musc;
  for (int i = 0; i < n_musc; ++i) {
    const float e = err_len.el[i];
    err_itg.el[i] += e * dt;
    if (drv) err_drv.el[i] = (e - err_len_prv.el[i]) / dt;
    err_drv_dra.el[i] = (1.0f - pid.dra_dt) * err_drv_dra.el[i] + pid.dra_dt * err_drv.el[i];
    // Only the proportional term sees the limited error; the integral and derivative use the raw
    // one. With p = 40 and max_err = 0.05, an error of 0.08 gives 2, not 3.2. A max_err of zero or
    // less turns the limit off.
    stims_p.el[i] = pid.p * (mx > 0.0f ? std::clamp(e, -mx, mx) : e);
    stims_i.el[i] = pid.i * err_itg.el[i];
    stims_d.el[i] = pid.d * err_drv_dra.el[i];
    stims.el[i] = stims_p.el[i] + stims_i.el[i] + stims_d.el[i];
    err_len_prv.el[i] = e;
    if (gained) stims.el[i] *= gains_cur.el[i];
    // Limited after the gain, so no gain can push a stimulus past max_stim: a sum of 8 with gain 2
    // is 16 and is cut to 10.
    if (lim > 0.0f) stims.el[i] = std::clamp(stims.el[i], -lim, lim);
  }
  err_itg_mag = Norm(err_itg);
  err_drv_dra_mag = Norm(err_drv_dra);
  stims_p_mag = Norm(stims_p);
  stims_i_mag = Norm(stims_i);
  stims_d_mag = Norm(stims_d);
  return true;
}

bool VEArm::ComputeStim_EV() {
  const float ev = gains.ev;
  const bool hill = musc_type == HILL;
  const bool gained = gains_cur.size == n_musc;
  for (int i = 0; i < n_musc; ++i) {
    // mended: the error is scaled in a copy; err_len (shown and logged) stays targ_lens - lens
    const float e = err_len.el[i] * ev;
    // The error is scaled by ev twice and the velocity once: error 0.01, velocity 0.005 and ev 2
    // give (0.02 - 0.005) * 2 = 0.03. max_stim does not apply here.
    float s = (e - vels.el[i]) * ev;
    if (hill) s += hill_mu * vels.el[i];
    if (gained) s *= gains_cur.el[i];
    stims.el[i] = s;
  }
  return true;
}

void VEArm::ApplyDelayedStim() { ApplyStim(del_stims, forces, true); }

bool VEArm::ApplyStim(const float_Matrix& stms, float_Matrix& fs, bool flip_sign) {
  if (TestWarning(stms.size != n_musc, "ApplyStim", "The stimulus matrix doesn't match the number of muscles \n"))
    return false;
  if (fs.dims() != 2 || fs.dim(0) != 3 || fs.dim(1) != n_musc) fs.SetGeom(2, 3, n_musc);
  VEBody* hum = ArmBody(HUMERUS);
  VEBody* uln = ArmBody(ULNA);
  const int J = MuscJ();
  const int n = std::min(n_musc, muscles.size);
  for (int i = 0; i < n; ++i) {
    VEMuscle* m = muscles.FastEl(i);
    float s = stms.el[i] * gains.stim;
    // Control stimuli are target minus length, so a muscle that is too long has a negative one. A
    // stimulus of -0.8 with gains.stim 200 becomes a contraction of +160.
    if (flip_sign) s = -s;
    float* f = fs.el + 3 * i;
    m->ContractInto(s, f);
    // Insertion points are kept relative to the shoulder; should_loc puts them in place for the
    // bodies.
    const V3 pd = V3(m->IPdist) + V3(should_loc);
    // Muscles below J pull on the humerus and J itself on the ulna; the torso end gets no reaction
    // force.
    if (i < J) {
      if (hum) hum->AddForceAtPos(f[0], f[1], f[2], pd.x, pd.y, pd.z, false, false);
    } else if (i == J) {
      if (uln) uln->AddForceAtPos(f[0], f[1], f[2], pd.x, pd.y, pd.z, false, false);
    } else {
      // Muscles past J span the elbow, so both arm bodies get equal and opposite forces.
      const V3 pp = V3(m->IPprox) + V3(should_loc);
      if (hum) hum->AddForceAtPos(-f[0], -f[1], -f[2], pp.x, pp.y, pp.z, false, false);
      if (uln) uln->AddForceAtPos(f[0], f[1], f[2], pd.x, pd.y, pd.z, false, false);
    }
  }
  return true;
}

void VEArm::ComputeIOErr() {
  const float dt = world_step;
  const bool first = arm_time == dt;
  del_hand_err_prv = del_hand_err_mag;
  const V3 de = V3(targ_pos_norm) - V3(del_hand_pos_norm);
  de.To(del_hand_err);
  del_hand_err_mag = de.Mag();
  // The first step has no earlier error, so its change is made zero here, as for the muscles
  // below.
  if (first) del_hand_err_prv = del_hand_err_mag;
  del_hand_err_dt = (del_hand_err_mag - del_hand_err_prv) / dt;
  del_hand_err_dt_ra = (1.0f - io_err.ra_dt) * del_hand_err_dt_ra + io_err.ra_dt * del_hand_err_dt;
  // Set when the delayed hand is moving away from the target fast enough: an error going from
  // 0.200 to 0.201 in a step of 0.005 has a rate of 0.2, above the 0.07 threshold.
  hand_io_err = del_hand_err_dt_ra >= io_err.hand_thr;
  for (float_Matrix* m : {&del_lens_err, &del_lens_err_prv, &del_lens_err_dt, &musc_io_err}) Vec(*m, n_musc);
  for (int i = 0; i < n_musc; ++i) {
    const float prv = del_lens_err.el[i];
    const float now = targ_lens_norm.SafeElAsFloat_Flat(i) - del_lens_norm.SafeElAsFloat_Flat(i);
    del_lens_err_prv.el[i] = first ? now : prv;
    del_lens_err.el[i] = now;
    del_lens_err_dt.el[i] = (now - del_lens_err_prv.el[i]) / dt;
    // A muscle is flagged only while the hand error is set too. The rate is signed: with a fixed
    // target, a shortening muscle raises it and a lengthening one lowers it.
    musc_io_err.el[i] = (hand_io_err && del_lens_err_dt.el[i] >= io_err.musc_thr) ? 1.0f : 0.0f;
  }
  musc_io_err_mag = Norm(musc_io_err);
}

void VEArm::IsoMaxVel() {
  // A distance of 0.4 in a time of 0.5 gives a peak of 2.0. With no avg_time the result is 0,
  // which keeps IsoError at 0.
  max_vel = avg_time != 0.0f ? 2.5f * total_dist / avg_time : 0.0f;
}

void VEArm::IsoError() {
  // mended: 0 until IsoMaxVel has given a peak speed (a division by zero before)
  if (!(max_vel > 0.0f) || !(total_dist > 0.0f)) { iso_err = 0.0f; return; }
  // The expected speed is a bell curve over the remaining distance: about 1 halfway (f = 0) and
  // about 0 at the start and the end (f = ±0.5). iso_err is positive when the hand is faster than
  // that.
  const float f = hand_pos_err_mag / total_dist - 0.5f;
  iso_err = hand_vel_mag / max_vel - (1.03621f * std::exp(-13.493f * f * f) - 0.0355f);
}

void VEArm::InitState_Stim() {
  for (float_Matrix* m : {&stims_p, &stims_i, &stims_d, &stims}) ZeroVec(*m, n_musc);
  stims_p_mag = stims_i_mag = stims_d_mag = 0.0f;
  stims_mag = stims_max = 0.0f;
  // Sized but not zeroed, as are the targets below, so gains and targets already set are not
  // cleared by this reset.
  Vec(gains_cur, n_musc);
  gains_mag = gains_max = 1.0f;
  forces.SetGeom(2, 3, n_musc);
  Zero(forces);
  Vec(targ_lens, n_musc);
  Vec(targ_lens_norm, n_musc);
  targ_lens_mag = 0.0f;
  // Clearing err_itg and err_len_prv keeps one reach's integral and last error out of the next.
  for (float_Matrix* m : {&err_len, &err_len_prv, &err_itg, &err_drv, &err_drv_dra}) ZeroVec(*m, n_musc);
  err_len_mag = err_itg_mag = err_drv_dra_mag = 0.0f;
}

void VEArm::InitState_IOErr() {
  for (float_Matrix* m : {&del_lens_norm, &del_vels_norm, &del_stims, &del_gains, &del_lens_err, &del_lens_err_prv,
                          &del_lens_err_dt, &musc_io_err})
    ZeroVec(*m, n_musc);
  del_hand_err_mag = del_hand_err_prv = del_hand_err_dt = del_hand_err_dt_ra = musc_io_err_mag = 0.0f;
  hand_io_err = false;
}

// ---------------------------------------------------------------- gains

bool VEArm::SetMuscGains(const float_Matrix& new_gains) {
  Vec(gains_cur, n_musc);
  // A shorter matrix leaves the remaining gains as they were; extra values are ignored.
  const int n = std::min(n_musc, new_gains.size);
  for (int i = 0; i < n; ++i) gains_cur.el[i] = new_gains.el[i];
  return true;
}

bool VEArm::SetAllMuscGains(float all_gain) {
  Vec(gains_cur, n_musc);
  std::fill(gains_cur.el, gains_cur.el + gains_cur.size, all_gain);
  return true;
}

float VEArm::SetMuscGain(int musc_no, float gn) {
  Vec(gains_cur, n_musc);
  // A bad index changes nothing and returns 0, which looks the same as a gain of 0.
  if (musc_no < 0 || musc_no >= n_musc) return 0.0f;
  return gains_cur.el[musc_no] = gn;
}

float VEArm::IncrMuscGain(int musc_no, float gain_inc) {
  Vec(gains_cur, n_musc);
  if (musc_no < 0 || musc_no >= n_musc) return 0.0f;
  return gains_cur.el[musc_no] += gain_inc;
}

float VEArm::DecayMuscGain(int musc_no, float decay_rate) {
  Vec(gains_cur, n_musc);
  if (musc_no < 0 || musc_no >= n_musc) return 0.0f;
  float& g = gains_cur.el[musc_no];
  // Decays toward 1, the neutral gain, not toward 0: a gain of 2 at rate 0.1 becomes 1.9, and a
  // gain below 1 rises.
  g += decay_rate * (1.0f - g);
  return g;
}

// VEArm: posing, targets (inverse kinematics), random targets and the insertion points that
// follow the bodies after every physics step.
#include "VEArm.h"
#include "VEWorld.h"
#include "ColorScale.h"
#include "MTRnd.h"
#include "taMath_float.h"
#include "taMisc.h"
#include "VEArmOps.h"

#include <algorithm>
#include <cmath>

using namespace ve_arm;

namespace {
// Solves for the joint angles that bring the hand to a point, places the arm's bodies from such
// angles, and derives the muscles' insertion points from where the bodies are. SetTarget does the
// solving for both uses: TargetLengths turns the angles into wanted muscle lengths without moving
// the arm, while MoveToTarget passes them to SetPose_impl. The rotation matrix R is shared, so
// SetPose_impl must directly follow the step that computed it, and UpdateIPs then fills it again
// from the humerus. CurFromODE repeats UpdateIPs whenever the bodies are read back.
constexpr float kPi = taMath_float::pi;
// mended: rounding can put the cosine just outside [-1, 1], where acos gives NaN
inline float SafeAcos(double c) { return (float)std::acos(std::clamp(c, -1.0, 1.0)); }
inline float SafeAsin(double s) { return (float)std::asin(std::clamp(s, -1.0, 1.0)); }
// Lies in [0, 1). Without a generator it gives 0, so a random target then sits at the lower end of
// each of its ranges.
double Uniform() { MTRnd* r = MTRnd::GetRnd(-1); return r ? r->genrand_res53() : 0.0; }
}  // namespace

// ---------------------------------------------------------------- inverse kinematics

void VEArm::SetTarget(taVector3f& target_abs, taVector3f& target_rel, VEArmAngles& angs, float x, float y, float z,
                      bool noisy) {
  // The absolute target keeps the point as it was asked for. Only the relative one is nudged and
  // rescaled below, and the angles belong to the relative one.
  target_abs.Set(x, y, z);
  target_rel = target_abs - should_loc;
  const bool zup = up_axis == Z;
  // A target straight above or below the shoulder has no horizontal part, and the heading computed
  // below would divide zero by zero. The tiny offset gives it a definite direction.
  if (zup && target_rel.x == 0.0f && target_rel.y == 0.0f) target_rel.y = 1e-6f;
  if (!zup && target_rel.x == 0.0f && target_rel.z == 0.0f) target_rel.z = 1e-6f;
  const float Ltot = alens.Ltot, La = alens.La, Lf = alens.Lf;
  float d = target_rel.Mag();
  // Moves the point along its own direction until it is within reach. With Ltot 0.6, a distance of
  // 0.7 becomes 0.63 and then 0.567. After 100 rounds it warns and goes on with the last point:
  // one nudged off the shoulder centre grows from 1e-6 only to about 0.014.
  for (int n = 0; d < 0.1f || d >= Ltot; ++n) {
    if (n == 100) {
      taMisc::Warning("Could not get target within proper range -- dist:", taString::format("%g", (double)d), "range = 0.1 to",
                      taString::format("%g", (double)Ltot));
      break;
    }
    target_rel *= d < 0.1f ? 1.1f : 0.9f;
    d = target_rel.Mag();
  }
  const double dd = d;
  float alpha = 0.0f, beta, gamma = 0.0f;
  // The law of cosines gives the inner angle at the elbow, and delta is how far the elbow is bent
  // from straight. At d = La + Lf the cosine is -1, the inner angle pi and delta 0; at d² = La² +
  // Lf² delta is pi / 2.
  const float delta = kPi - SafeAcos((Lf * Lf + La * La - dd * dd) / (2.0 * La * Lf));
  const float x_ = target_rel.x;
  if (zup) {
    const float y_ = target_rel.y;
    // The first term is the angle of the target away from straight down, the second the angle
    // between the upper arm and the line to the hand. For a target straight down at full stretch
    // both are 0.
    beta = SafeAcos(-target_rel.z / dd) - SafeAcos((La * La + dd * dd - Lf * Lf) / (2.0 * dd * La));
    alpha = SafeAsin(-x_ / std::sqrt((double)x_ * x_ + (double)y_ * y_));
    // The arcsine covers only the front half circle, so a target behind is mirrored. For x = -1, y
    // = -1 it gives pi / 4, which becomes 3 pi / 4.
    if (y_ < 0.0f) alpha = kPi - alpha;
  } else {
    const float z_ = target_rel.z;
    // With y up the same two angles are subtracted the other way round, so beta has the opposite
    // sign, and the heading goes into gamma instead of alpha.
    beta = SafeAcos((La * La + dd * dd - Lf * Lf) / (2.0 * dd * La)) - SafeAcos(-target_rel.y / dd);
    gamma = SafeAsin(x_ / std::sqrt((double)x_ * x_ + (double)z_ * z_));
    if (z_ < 0.0f) gamma = kPi - gamma;
  }
  // Adds a uniform random turn between -2.512 and 1.570 radians.
  if (noisy) gamma += (float)(Uniform() * 4.082 - 2.512);
  angs.up_y = !zup;
  angs.alpha = alpha; angs.beta = beta; angs.gamma = gamma; angs.delta = delta;
  angs.GreekToEnglish();
  ComputeRMatrix(alpha, beta, gamma);
}

// Works out the wanted muscle lengths for a point and stores them as the target; the bodies stay
// where they are.
bool VEArm::TargetLengths(float trg_x, float trg_y, float trg_z) {
  if (!CheckArm(false)) return false;
  SetTarget(targ_pos_abs, targ_pos_rel, targ_angs, trg_x, trg_y, trg_z, false);
  targ_rel_d = targ_pos_rel.Mag();
  HandPosNorm(targ_pos_norm, targ_pos_rel);
  const bool ok = AngToLengths(targ_lens, targ_angs.alpha, targ_angs.beta, targ_angs.gamma, targ_angs.delta);
  targ_lens_norm.SetGeom(2, 1, n_musc);
  // The factor in spans is multiplied, not divided by: a length of 0.2 with minimum 0.1 and factor
  // 5 gives 0.5. These values are written even when ok is false; has_target_ tells whether they
  // count as a target.
  for (int i = 0; i < n_musc; ++i) targ_lens_norm.el[i] = (targ_lens.el[i] - min_lens.el[i]) * spans.el[i];
  has_target_ = ok;
  return ok;
}

// Does the same with a random turn added to gamma, so repeated calls for one point can ask for
// different muscle lengths.
bool VEArm::NoisyTargetLengths(float trg_x, float trg_y, float trg_z) {
  if (!CheckArm(false)) return false;
  SetTarget(targ_pos_abs, targ_pos_rel, targ_angs, trg_x, trg_y, trg_z, true);
  targ_rel_d = targ_pos_rel.Mag();
  HandPosNorm(targ_pos_norm, targ_pos_rel);
  const bool ok = AngToLengths(targ_lens, targ_angs.alpha, targ_angs.beta, targ_angs.gamma, targ_angs.delta);
  targ_lens_norm.SetGeom(2, 1, n_musc);
  for (int i = 0; i < n_musc; ++i) targ_lens_norm.el[i] = (targ_lens.el[i] - min_lens.el[i]) * spans.el[i];
  has_target_ = ok;
  return ok;
}

// ---------------------------------------------------------------- posing

bool VEArm::SetPose(float vert_axis_rot, float abduction, float rotation, float elbow_ang) {
  if (!CheckArm(false)) return false;
  // The arm has to be configured again first, because SetPose_impl moves and turns the bodies
  // relative to where they are. Posing an arm that is already posed would add the two poses
  // together.
  if (!ReConfigArm()) return false;
  init_angs.up_y = up_axis == Y;
  init_angs.vert_axis_rot = vert_axis_rot;
  init_angs.abduction = abduction;
  init_angs.rotation = rotation;
  init_angs.elbow = elbow_ang;
  init_angs.EnglishToGreek();
  ComputeRMatrix(init_angs.alpha, init_angs.beta, init_angs.gamma);
  return SetPose_impl();
}

bool VEArm::MoveToTarget(float trg_x, float trg_y, float trg_z, bool shoulder) {
  if (!CheckArm(false)) return false;
  taVector3f trg(trg_x, trg_y, trg_z);
  // the shoulder's place before the rebuild: a configuration keeps it unless the torso moved
  ShoulderOffset();
  const taVector3f sh = torso->init_pos + taVector3f(alens.sh_x, alens.sh_y, alens.sh_z);
  if (shoulder) trg += sh;
  // mended: a target the hand cannot reach is refused (the arm used to be posed toward a
  // rescaled point and the move reported as made)
  // (closer than |La - Lf| the elbow cannot fold far enough: no pose reaches the point)
  const float d = (trg - sh).Mag();
  const float near = std::max(0.1f, std::fabs(alens.La - alens.Lf));
  // Written as a negated range test so that a distance that is not a number is refused too: every
  // comparison with it is false.
  if (TestError(!(d >= near && d < alens.Ltot), "MoveToTarget", "target is out of reach -- dist from shoulder:",
                taString::format("%g", (double)d), "range =", taString::format("%g", (double)near), "to",
                taString::format("%g", (double)alens.Ltot), "-- the arm was not moved"))
    return false;
  // Comes only after the range test, so a refused target leaves the arm as it was.
  if (!ReConfigArm()) return false;
  // Local results, so moving the arm does not change the stored target of a reach. Only the angles
  // are kept, in init_angs.
  taVector3f abs, rel;
  SetTarget(abs, rel, init_angs, trg.x, trg.y, trg.z, false);
  return SetPose_impl();
}

// Expects init_angs and R to describe the same pose and the bodies to be in their configured
// places.
bool VEArm::SetPose_impl() {
  VEBody* hum = ArmBody(HUMERUS);
  VEBody* uln = ArmBody(ULNA);
  VEBody* hnd = ArmBody(HAND);
  if (!hum || !uln || !hnd) return false;
  const bool zup = up_axis == Z;
  const float a = init_angs.alpha, b = init_angs.beta, g = init_angs.gamma, dl = init_angs.delta;
  const float c = std::cos(dl), s = std::sin(dl);
  // E(delta) as a column matrix, by rows
  const float Ez[9] = {1, 0, 0, 0, c, -s, 0, s, c};
  // With y up the elbow bends in the opposite sense, so this is the transpose of Ez. The -dl in
  // the y-up rotations below goes with it.
  const float Ey[9] = {1, 0, 0, 0, c, s, 0, -s, c};
  const float* E = zup ? Ez : Ey;
  // Gives a point at the signed distance dv along the up axis, so the formulas below can describe
  // a hanging arm for both conventions.
  auto on_v = [zup](float dv) { V3 p; if (zup) p.z = dv; else p.y = dv; return p; };
  const float* Rm = R.el;
  const V3 h = Turn(Rm, on_v(-alens.humerus_mid));
  const V3 elbow_axis = Turn(Rm, V3(-1.0f, 0.0f, 0.0f));
  // Built from the elbow outward: the forearm is bent by E, hung La below the shoulder, and the
  // whole then turned by R. With delta 0, E changes nothing and the hand point k lies La + Lf from
  // the shoulder.
  const V3 u = Turn(Rm, Turn(E, on_v(-(alens.elbow_gap_mid + alens.ulna_mid))) + on_v(-alens.La));
  const V3 k = Turn(Rm, Turn(E, on_v(-alens.Lf)) + on_v(-alens.La));
  if (zup) {
    hum->RotateEulerZXZ(g, b, a, false);
    // The move starts from the configured place, so the humerus' own rest depth is added back:
    // when R changes nothing, h.z is -humerus_mid and the shift is 0.
    hum->Translate(h.x, h.y, h.z + alens.humerus_mid, false);
    // The elbow bend is applied before the shoulder's turn, in the same order as E and R above.
    // Swapping the two would bend about the wrong axis.
    uln->RotateEulerZXZ(0.0f, dl, 0.0f, false);
    uln->RotateEulerZXZ(g, b, a, false);
    uln->Translate(u.x, u.y, u.z + alens.humerus + alens.ulna_mid + alens.elbow_gap, false);
    // The hand is given its full position, the shoulder's place plus k, with no rest distance
    // added back.
    const V3 hp = V3(should_loc) + k;
    hnd->Translate(hp.x, hp.y, hp.z, false, true);
    hnd->RotateEulerZXZ(0.0f, dl, 0.0f, false);
    hnd->RotateEulerZXZ(g, b, a, false);
  } else {
    hum->Translate(h.x, h.y + alens.humerus_mid, h.z, false);
    hum->RotateEulerYXY(a, b, g, false);
    uln->Translate(u.x, u.y + alens.humerus + alens.elbow_gap + alens.ulna_mid, u.z, false);
    uln->RotateEulerYXY(0.0f, -dl, 0.0f, false);
    uln->RotateEulerYXY(a, b, g, false);
    const V3 hp = V3(should_loc) + k;
    hnd->Translate(hp.x, hp.y, hp.z, false, true);
    hnd->RotateEulerYXY(0.0f, -dl, 0.0f, false);
    hnd->RotateEulerYXY(a, b, g, false);
  }
  if (VEJoint* el = ArmJoint(ELBOW)) {
    elbow_axis.To(el->axis);
    // UpdateIPs takes the elbow angle from the joint, so the angle has to be stored before the
    // call below, above all while the joint does not yet exist in the physics.
    el->pos = dl;
  }
  CurToODE();
  UpdateIPs();
  StartNewReach();
  SigEmitUpdated();
  return true;
}

void VEArm::GetRandomTarget(float& trg_x, float& trg_y, float& trg_z, float x_ang_min, float x_ang_max,
                            float y_ang_min, float y_ang_max, float z_ang_min, float z_ang_max, float min_dist,
                            float max_dist) {
  // Drawn in a fixed order, each in its own variable, so the same generator state gives the same
  // target.
  const double u1 = Uniform(), u2 = Uniform(), u3 = Uniform(), u4 = Uniform();
  const double ax = x_ang_min + (x_ang_max - x_ang_min) * u1;
  const double ay = y_ang_min + (y_ang_max - y_ang_min) * u2;
  const double az = z_ang_min + (z_ang_max - z_ang_min) * u3;
  const float L = alens.Ltot;
  // The distances are fractions of the arm's full length: with Ltot 0.6, limits 0.5 and 0.9 and u4
  // 0.5, r is 0.42.
  const float r = (float)(L * min_dist + (L * max_dist - L * min_dist) * u4);
  taQuaternion q;
  q.FromEuler(ax, ay, az);
  taVector3f v(0.0f, 0.0f, r);
  q.RotateVec(v);
  // The result is in absolute coordinates, which is what TargetLengths takes and MoveToTarget
  // takes when its shoulder argument is false.
  v += should_loc;
  trg_x = v.x; trg_y = v.y; trg_z = v.z;
}

void VEArm::GetRandomTarget_script(taVector3f* trg, float x_ang_min, float x_ang_max, float y_ang_min,
                                   float y_ang_max, float z_ang_min, float z_ang_max, float min_dist, float max_dist) {
  if (!trg) return;
  GetRandomTarget(trg->x, trg->y, trg->z, x_ang_min, x_ang_max, y_ang_min, y_ang_max, z_ang_min, z_ang_max, min_dist,
                  max_dist);
}

// ---------------------------------------------------------------- insertion points

void VEArm::CurFromODE(bool updt_disp) {
  // The bodies must be read back first, because UpdateIPs computes from the humerus' current
  // rotation.
  inherited::CurFromODE(updt_disp);
  UpdateIPs();
  // the moved spheres go back to the physics; the arm's own bodies keep what ODE has (pushing
  // their read-back floats again would round the physics state every step)
  for (int i = N_ARM_BODIES; i < bodies.size; ++i) bodies.FastEl(i)->CurToODE_Pos();
}

bool VEArm::UpdateIPs() {
  // Has to run before any insertion point is overwritten below.
  for (int i = 0; i < muscles.size; ++i) muscles.FastEl(i)->UpOld();
  if (show_ips != NO_IPS) {
    if (!color_scale_) color_scale_ = std::make_unique<ColorScale>();
    float mn = 0.0f, mx = 1.0f;
    switch (show_ips) {
      // The floor keeps the colour range from shrinking to nothing while the muscles are at rest.
      case IP_STIM: mx = std::max(stims_max, 0.1f); break;
      case IP_GAINS: mn = 1.0f; mx = std::max(gains_max, 2.0f); break;
      case IP_ERR: mn = taMath_float::vec_min(&err_len); mx = taMath_float::vec_max(&err_len); break;
      case IP_ERR_DRV: mn = taMath_float::vec_min(&err_drv_dra); mx = taMath_float::vec_max(&err_drv_dra); break;
      case IP_DEL_ERR: mn = taMath_float::vec_min(&del_lens_err); mx = taMath_float::vec_max(&del_lens_err); break;
      case IP_DEL_ERR_DT: mn = taMath_float::vec_min(&del_lens_err_dt); mx = taMath_float::vec_max(&del_lens_err_dt); break;
      case IP_MUSC: mx = (float)n_musc; break;
      default: break;
    }
    if (color_scale_->min != mn || color_scale_->max != mx) color_scale_->SetMinMax(mn, mx);
  } else if (bodies.size > N_ARM_BODIES) {
    // Turning the display off cuts the list back to the arm's own bodies, which removes the marker
    // spheres.
    bodies.SetSize(N_ARM_BODIES);
  }
  VEBody* hum = ArmBody(HUMERUS);
  // The sizes follow from the rows read below, three floats each: J + 2 on the humerus, 3 on the
  // forearm and J + 1 at the shoulder. Nothing is computed if one falls short.
  if (!hum || n_musc <= 0 || ArmIP.size < 3 * (MuscJ() + 2) || FarmIP.size < 9 || ShouldIP.size < 3 * (MuscJ() + 1))
    return false;
  Geom(R, 3, 3);
  hum->cur_quat.ToRotMatrix(R.el);
  if (up_axis == Y) {
    // R M with M rows (1,0,0), (0,0,-1), (0,1,0): takes the capsule's long-axis turn out
    float* r = R.el;
    for (int i = 0; i < 3; ++i) {
      const float c1 = r[3 * i + 1], c2 = r[3 * i + 2];
      r[3 * i + 1] = c2;
      r[3 * i + 2] = -c1;
    }
  }
  // Turned from the fixed ArmIP into scratch space at every call, so rounding errors do not build
  // up from step to step.
  TurnRows(scratch_a_, ArmIP, R.el);
  if (VEJoint* el = ArmJoint(ELBOW)) {
    if (el->joint_id) el->CurFromODE(true);   // before the world is made, the set angle
    cur_angs.delta = el->pos;
  }
  taVector3f& e = euler_scratch_;
  if (up_axis == Z) {
    hum->cur_quat_raw.ToEulerVecZXZ(e);
    cur_angs.alpha = e.x; cur_angs.beta = e.y; cur_angs.gamma = e.z;
  } else {
    hum->cur_quat_raw.ToEulerVecYXY(e);
    // The Euler vector comes back in the opposite order in this convention, so alpha is its last
    // part and gamma its first.
    cur_angs.alpha = e.z; cur_angs.beta = e.y; cur_angs.gamma = e.x;
  }
  cur_angs.up_y = up_axis == Y;
  cur_angs.GreekToEnglish();
  // Needs the elbow angle taken from the joint above; with an old delta the forearm points would
  // lag behind the bodies.
  ElbowTransform(scratch_f_, FarmIP, cur_angs.delta);
  const int J = MuscJ();
  const bool left = arm_side == LEFT_ARM;
  // The first J muscles run from the shoulder to the humerus and are the only ones that may wrap.
  for (int i = 0; i < J && i < muscles.size; ++i) {
    VEMuscle* m = muscles.FastEl(i);
    const V3 a = RowVec(ShouldIP, i), c = RowVec(scratch_a_, i);
    a.To(m->IPprox);
    c.To(m->IPdist);
    ShowIP(i, 0, m->IPprox);
    ShowIP(i, 1, m->IPdist);
    V3 w;
    // The point p3 is written only when Bend finds a wrap. Otherwise it keeps an old value, so
    // bend has to be tested before p3 is used.
    if (!NonWrapping(i) && Bend(left, w, a, c, RowVec(p1, i), RowVec(p2, i))) {
      w.To(m->p3);
      m->bend = true;
    } else {
      m->bend = false;
    }
  }
  if (muscles.size < J + 3) return true;
  // Muscle J passes over both joints, from the shoulder to the forearm. The two after it run from
  // the humerus to the forearm, taking rows J and J + 1 of the humerus points and rows 1 and 2 of
  // the forearm points.
  VEMuscle* mj = muscles.FastEl(J);
  RowVec(ShouldIP, J).To(mj->IPprox);
  RowVec(scratch_f_, 0).To(mj->IPdist);
  mj->bend = false;
  ShowIP(J, 0, mj->IPprox);
  ShowIP(J, 1, mj->IPdist);
  for (int k = 1; k <= 2; ++k) {
    VEMuscle* m = muscles.FastEl(J + k);
    RowVec(scratch_a_, J + k - 1).To(m->IPprox);
    RowVec(scratch_f_, k).To(m->IPdist);
    m->bend = false;
    ShowIP(J + k, 0, m->IPprox);
    ShowIP(J + k, 1, m->IPdist);
  }
  return true;
}

void VEArm::ShowIP(int musc, int which, taVector3f& ip) {
  if (show_ips == NO_IPS) return;
  // Two spheres for each muscle, thus 11 muscles in the old geometry and 12 otherwise.
  const int n_spheres = musc_geo == OLD_GEO ? 22 : 24;
  if (bodies.size < N_ARM_BODIES + n_spheres) {
    bodies.SetSize(N_ARM_BODIES + n_spheres);
    for (int k = 0; k < n_spheres / 2; ++k) {
      for (int w = 0; w < 2; ++w) {
        VEBody* s = bodies.FastEl(N_ARM_BODIES + 2 * k + w);
        s->name = taString::format("ip_%d", k) + (w == 0 ? "_p" : "_d");
        s->shape = VEBody::SPHERE;
        s->radius = 0.01f;
        s->SetBodyFlag(VEBody::NO_COLLIDE);
        s->ClearBodyFlag(VEBody::GRAVITY_ON);
      }
    }
  }
  // The markers lie in pairs behind the arm's bodies, near end first: muscle 3 has its far end at
  // N_ARM_BODIES + 7.
  const int idx = N_ARM_BODIES + 2 * musc + which;
  if (idx >= bodies.size) return;
  float val = 0.0f;
  const float_Matrix* src = nullptr;
  switch (show_ips) {
    case IP_STIM: src = &stims; break;
    case IP_GAINS: src = &gains_cur; break;
    case IP_LEN: src = &lens_norm; break;
    case IP_VEL: src = &vels_norm; break;
    case IP_TRG: src = &targ_lens_norm; break;
    case IP_ERR: src = &err_len; break;
    case IP_ERR_DRV: src = &err_drv_dra; break;
    case IP_DEL_ERR: src = &del_lens_err; break;
    case IP_DEL_ERR_DT: src = &del_lens_err_dt; break;
    case IP_IO_ERR: src = &musc_io_err; break;
    case IP_MUSC: val = (float)musc; break;
    default: break;
  }
  if (src) val = src->SafeElAsFloat_Flat(musc);
  VEBody* s = bodies.FastEl(idx);
  // The colour scale is created and given its range in UpdateIPs, so this method relies on being
  // called from there.
  const iColor c = color_scale_->GetColor(val);
  s->color.Set(c.redf(), c.greenf(), c.bluef(), c.alphaf());
  // Insertion points are kept relative to the shoulder, while bodies need absolute places.
  const V3 p = V3(ip) + V3(should_loc);
  p.To(s->init_pos);
  p.To(s->cur_pos);
  // mended: each marker is made once, then only moved: a kinematic, gravity-free body that
  // nothing collides with (every step used to re-make it as a falling dynamic body)
  if (!s->body_id && GetWorldID() && space_id) s->Init();
  s->SetKinematic(true);
}

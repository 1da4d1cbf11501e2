// VEArm: members, structure, insertion-point geometry, kinematics and state initialisation.
#include "VEArm.h"
#include "VEWorld.h"
#include "VELinearMuscle.h"
#include "VEHillMuscle.h"
#include "ColorScale.h"
#include "taMath_float.h"
#include "taMisc.h"
#include "VEArmOps.h"
#include "Program.h"
#include "SmartRefReg.h"
#include "TypeRegRef.h"

#include <algorithm>
#include <cmath>

using namespace ve_arm;

namespace {
constexpr float kPi = taMath_float::pi;

// Lays the points out as 3 columns by one row per point, so m.size becomes 3 * pts.size().
// BuildGeometry and CheckArm count the muscles from these sizes, so a point added to a table
// changes the muscle count.
void SetRows(float_Matrix& m, std::initializer_list<taVector3f> pts) {
  m.SetGeom(2, 3, (int)pts.size());
  int i = 0;
  for (const taVector3f& p : pts) { float* r = Row(m, i++); r[0] = p.x; r[1] = p.y; r[2] = p.z; }
}

// angles of the length range: longest (alpha, beta, gamma, delta), then shortest
struct RangeAngles { float lo[4], hi[4]; };
const float P = kPi;
// Row i belongs to muscle i in the order FillInsertionTables lays them out. Despite the names, lo
// is the pose that gives max_lens and hi the one that gives min_lens. The last two rows are an
// opposing pair at the elbow: row 9 is longest with the elbow bent by 0.9 * 180 = 162 degrees and
// shortest when straight, row 10 is longest when straight and shortest at 144 degrees.
const RangeAngles kOldGeoRange[11] = {
    {{P / 2, 0.03f * P, P / 2, 0}, {P / 2, 0.7f * P, P / 2, 0}},
    {{P / 4, 0.8f * P, 0, 0}, {P / 2, 0.03f * P, -P / 2, 0}},
    {{P / 300, P / 300, -1.3f, 0}, {P / 300, P / 300, 1.2f, 0}},
    {{P / 300, P / 300, 1.3f, 0}, {P / 300, P / 300, -1.2f, 0}},
    {{-0.7f * P, 0.6f * P, -1.4f, 0}, {P / 5, 0.7f * P, P / 2, 0}},
    {{0.3f * P, 0.6f * P, 0.5f, 0}, {-0.7f * P, 0.6f * P, 1, 0}},
    {{-0.7f * P, 0.6f * P, -1, 0}, {P / 5, 0.3f * P, 1, 0}},
    {{0.3f * P, 0.6f * P, -P / 2, 0}, {-0.7f * P, 0.3f * P, 1.4f, 0}},
    {{P, P / 30, 1, 0}, {P / 4, P / 30, 0.2f, 0.8f * P}},
    {{P / 300, P / 300, 0, 0.9f * P}, {P / 300, P / 300, 0, 0}},
    {{P / 300, P / 300, 0, 0}, {P / 300, P / 300, 0, 0.8f * P}},
};
// ComputeLengthRanges indexes this table up to n_musc, so it needs one row per muscle of the new
// geometry. The last three rows, the muscles that reach the forearm, hold the same poses as the
// last three of the old table.
const RangeAngles kNewGeoRange[12] = {
    {{P / 7, P / 20, 1.4f, 0}, {-P / 2, 0.8f * P, P / 2, 0}},
    {{P - P / 7, P / 20, 1, 0}, {-P / 2, 0.8f * P, P / 2, 0}},
    {{-P / 2, 0.8f * P, 1.4f, 0}, {P / 2, P / 20, -P / 2, 0}},
    {{P / 300, P / 300, -1.45f, 0}, {P / 300, P / 300, 1.45f, 0}},
    {{P / 300, P / 300, 1.45f, 0}, {P / 300, P / 300, -1.45f, 0}},
    {{-0.7f * P, 0.6f * P, -0.5f, 0}, {P / 5, 0.7f * P, P / 2, 0}},
    {{0.3f * P, 0.6f * P, 0.5f, 0}, {-0.7f * P, 0.6f * P, -0.5f, 0}},
    {{-0.7f * P, 0.6f * P, -0.5f, 0}, {P / 5, 0.3f * P, 0, 0}},
    {{0.3f * P, 0.6f * P, -0.5f, 0}, {-0.7f * P, 0.3f * P, 1.4f, 0}},
    {{P, P / 30, 1, 0}, {P / 4, P / 30, 0.2f, 0.8f * P}},
    {{P / 300, P / 300, 0, 0.9f * P}, {P / 300, P / 300, 0, 0}},
    {{P / 300, P / 300, 0, 0}, {P / 300, P / 300, 0, 0.8f * P}},
};
}  // namespace

// ---------------------------------------------------------------- records

TA_SMARTREF_REG(VEArmRef, "NO_INSTANCE SMART_POINTER");

// The read-only lengths are results: UpdateAfterEdit_impl works out the halves and La, Lf and Ltot
// from the editable lengths, while sh_x, sh_y and sh_z need the torso's box and are filled in by
// ShoulderOffset.
TA_TYPE_REG(VEArmLengths, taOBase, "lengths of arm parameters", "INLINE CAT_VirtEnv") {
  reg.Member(&VEArmLengths::humerus, "humerus", "DEF_0.28", "length of humerus (upper arm)");
  reg.Member(&VEArmLengths::humerus_radius, "humerus_radius", "DEF_0.015", "radius (half width) of humerus");
  reg.Member(&VEArmLengths::ulna, "ulna", "DEF_0.22", "length of ulna (lower arm)");
  reg.Member(&VEArmLengths::ulna_radius, "ulna_radius", "DEF_0.015", "radius of ulna");
  reg.Member(&VEArmLengths::hand, "hand", "DEF_0.08", "length of hand");
  reg.Member(&VEArmLengths::hand_radius, "hand_radius", "DEF_0.03", "radius of hand");
  reg.Member(&VEArmLengths::elbow_gap, "elbow_gap", "DEF_0.08", "gap between humerus and ulna");
  reg.Member(&VEArmLengths::wrist_gap, "wrist_gap", "DEF_0.03", "gap between ulna and hand");
  reg.Member(&VEArmLengths::sh_off_x, "sh_off_x", "DEF_0", "additional shoulder offset in x");
  reg.Member(&VEArmLengths::sh_off_y, "sh_off_y", "DEF_0", "additional shoulder offset in y");
  reg.Member(&VEArmLengths::sh_off_z, "sh_off_z", "DEF_0", "additional shoulder offset in z");
  const char* ro = "READ_ONLY SHOW";
  reg.Member(&VEArmLengths::sh_x, "sh_x", ro, "full shoulder offset in x, relative to the torso's centre");
  reg.Member(&VEArmLengths::sh_y, "sh_y", ro, "full shoulder offset in y, relative to the torso's centre");
  reg.Member(&VEArmLengths::sh_z, "sh_z", ro, "full shoulder offset in z, relative to the torso's centre");
  reg.Member(&VEArmLengths::humerus_mid, "humerus_mid", "READ_ONLY", "half of humerus");
  reg.Member(&VEArmLengths::ulna_mid, "ulna_mid", "READ_ONLY", "half of ulna");
  reg.Member(&VEArmLengths::hand_mid, "hand_mid", "READ_ONLY", "half of hand");
  reg.Member(&VEArmLengths::elbow_gap_mid, "elbow_gap_mid", "READ_ONLY", "half of elbow_gap");
  reg.Member(&VEArmLengths::wrist_gap_mid, "wrist_gap_mid", "READ_ONLY", "half of wrist_gap");
  reg.Member(&VEArmLengths::La, "La", "READ_ONLY", "length of humerus including the elbow gap");
  reg.Member(&VEArmLengths::Lf, "Lf", "READ_ONLY", "length of the forearm: elbow to the hand's centre");
  reg.Member(&VEArmLengths::Ltot, "Ltot", "READ_ONLY", "total length of the arm: La + Lf");
}

// Ends with the update so that the halves and totals agree with the lengths from the start, before
// an arm has been configured.
void VEArmLengths::Initialize() {
  humerus = 0.28f; humerus_radius = 0.02f;
  ulna = 0.22f; ulna_radius = 0.02f;
  hand = 0.08f; hand_radius = 0.03f;
  elbow_gap = 0.08f; wrist_gap = 0.03f;
  sh_off_x = sh_off_y = sh_off_z = 0.0f;
  sh_x = sh_y = sh_z = 0.0f;
  UpdateAfterEdit_impl();
}

// With a humerus of 0.28, an ulna of 0.22, a hand of 0.08 and gaps of 0.08 and 0.03, La is 0.04 +
// 0.28 = 0.32, Lf is 0.04 + 0.22 + 0.03 + 0.04 = 0.33 and Ltot is 0.65. The elbow gap is split
// evenly between upper arm and forearm, since the hinge sits in its middle.
void VEArmLengths::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  humerus_mid = 0.5f * humerus;
  ulna_mid = 0.5f * ulna;
  hand_mid = 0.5f * hand;
  elbow_gap_mid = 0.5f * elbow_gap;
  wrist_gap_mid = 0.5f * wrist_gap;
  La = elbow_gap_mid + humerus;
  Lf = elbow_gap_mid + ulna + wrist_gap + hand_mid;
  Ltot = La + Lf;
}

// Holds one pose under two sets of names. The readable angles are saved; the Greek ones and up_y
// are not, so the owning arm has to set up_y again after a load, before either conversion is used.
TA_TYPE_REG(VEArmAngles, taOBase, "angles of the arm: the shoulder's three Euler angles and the elbow", "INLINE CAT_VirtEnv") {
  reg.Member(&VEArmAngles::vert_axis_rot, "vert_axis_rot", "",
             "angle of the upper arm's projection on the horizontal plane: a rotation about the vertical axis");
  reg.Member(&VEArmAngles::abduction, "abduction", "", "angle of the upper arm with the negative vertical axis (the torso)");
  reg.Member(&VEArmAngles::rotation, "rotation", "", "rotation of the humerus about its own axis");
  reg.Member(&VEArmAngles::elbow, "elbow", "",
             "rotation of the ulna about the elbow hinge relative to the humerus: 0 is straight, positive values close the angle");
  reg.Member(&VEArmAngles::up_y, "up_y", "NO_SAVE", "Y is the vertical axis");
  reg.Member(&VEArmAngles::alpha, "alpha", "HIDDEN NO_SAVE", "first Euler angle of the shoulder");
  reg.Member(&VEArmAngles::beta, "beta", "HIDDEN NO_SAVE", "second Euler angle of the shoulder");
  reg.Member(&VEArmAngles::gamma, "gamma", "HIDDEN NO_SAVE", "third Euler angle of the shoulder");
  reg.Member(&VEArmAngles::delta, "delta", "HIDDEN NO_SAVE", "elbow angle");
  reg.Method(&VEArmAngles::GreekToEnglish, "GreekToEnglish", "", "set the readable angles from the canonical ones");
  reg.Method(&VEArmAngles::EnglishToGreek, "EnglishToGreek", "", "set the canonical angles from the readable ones");
}

// Four zero angles mean the straight arm hanging down: ComputeRMatrix then gives the identity and
// the elbow is unbent. That holds for both up axes.
void VEArmAngles::Initialize() {
  vert_axis_rot = abduction = rotation = elbow = 0.0f;
  up_y = true;
  alpha = beta = gamma = delta = 0.0f;
}

// Which Greek angle turns the humerus about itself depends on the up axis. With Y up the shoulder
// is Ry(gamma) Rx(beta) Ry(alpha), so alpha acts first, about the still hanging humerus, and gamma
// last, about the vertical. With Z up it is Rz(alpha) Rx(beta) Rz(gamma), and the two swap roles.
void VEArmAngles::GreekToEnglish() {
  if (up_y) { rotation = alpha; abduction = beta; vert_axis_rot = gamma; }
  else { vert_axis_rot = alpha; abduction = beta; rotation = gamma; }
  elbow = delta;
}

// The exact inverse of GreekToEnglish as long as up_y is unchanged between the two calls; if it
// changes, alpha and gamma come back exchanged.
void VEArmAngles::EnglishToGreek() {
  if (up_y) { alpha = rotation; beta = abduction; gamma = vert_axis_rot; }
  else { alpha = vert_axis_rot; beta = abduction; gamma = rotation; }
  delta = elbow;
}

TA_TYPE_REG(VEArmGains, taOBase, "gain parameters -- used to scale forces applied to muscle insertion points in VEArm",
            "INLINE CAT_VirtEnv") {
  reg.Member(&VEArmGains::stim, "stim", "DEF_200", "overall gain from control signal to muscle stimulus");
  reg.Member(&VEArmGains::musc_vel_norm, "musc_vel_norm", "DEF_100", "gain of the sigmoid that normalizes muscle velocities");
  reg.Member(&VEArmGains::hand_vel_norm, "hand_vel_norm", "DEF_1000", "gain of the sigmoid that normalizes hand velocities");
  reg.Member(&VEArmGains::hand_vra_dt, "hand_vra_dt", "DEF_0.1", "time constant of the running average of hand speed");
  reg.Member(&VEArmGains::ev, "ev", "DEF_2", "gain of the ERR_VEL controller");
}

TA_TYPE_REG(VEArmPID, taOBase,
            "PID control parameters for proportional, integral, derivative control signal that is typically used for online control of the arm",
            "INLINE CAT_VirtEnv") {
  reg.Member(&VEArmPID::p, "p", "DEF_40", "proportional gain");
  reg.Member(&VEArmPID::i, "i", "DEF_5", "integral gain -- reduce it if overshoot is a problem");
  reg.Member(&VEArmPID::d, "d", "DEF_5",
             "derivative gain -- the riskiest term, typically lower than p and i, may be 0");
  reg.Member(&VEArmPID::dra_dt, "dra_dt", "DEF_1;0.3",
             "rate of the running average of the error derivative used for the D term -- 1 gives the literal derivative, lower values a smoother one");
  reg.Member(&VEArmPID::max_err, "max_err", "DEF_0.05", "clip of the length error before it is multiplied by p -- 0 or less turns the clip off");
  reg.Member(&VEArmPID::max_stim, "max_stim", "DEF_10",
             "limit of each muscle's stimulus (after its gain), either sign -- keeps a reach from the straight-down pose that ConfigArm leaves from blowing up; 0 or less turns the limit off");
}

TA_TYPE_REG(VEArmIOErr, taOBase,
            "error parameters -- used to determine when a movement error occurs, and signal corrective action from the cerebellum",
            "INLINE CAT_VirtEnv") {
  reg.Member(&VEArmIOErr::ra_dt, "ra_dt", "DEF_1;0.3 MAX_1", "rate of the running average of the hand-error derivative");
  reg.Member(&VEArmIOErr::hand_thr, "hand_thr", "DEF_0.07", "threshold on the averaged hand-error derivative that triggers the hand's error signal");
  reg.Member(&VEArmIOErr::musc_thr, "musc_thr", "DEF_0.01",
             "threshold on a muscle's delayed length-error derivative for that muscle to share the error signal");
}

// ReConfigArm copies both values into the humerus and ulna bodies, so changing them here does not
// by itself reach bodies that are already configured.
TA_TYPE_REG(VEArmDamping, taOBase, "damping parameters -- used to reduce oscillations in arm movements", "INLINE CAT_VirtEnv") {
  reg.Member(&VEArmDamping::fac, "fac", "DEF_0", "angular damping factor of the humerus and ulna");
  reg.Member(&VEArmDamping::thr, "thr", "DEF_0.05", "angular damping threshold of the humerus and ulna");
}

// ---------------------------------------------------------------- VEArm registration

TA_TYPE_REG(VEArm, VEObject,
            "a virtual arm: bodies humerus, ulna and hand, joints shoulder, elbow and wrist, all constructed by ConfigArm -- bodies and joints are accessed by index, so their order must not be changed",
            "CAT_VirtEnv EXT_veobj EXPAND_NAV STEM_BASE") {
  // The N_ entries are counts, not places: ReConfigArm grows the groups to at least that size and
  // CheckArm, Init_Joints and Dump_Load_post test against them before indexing.
  reg.Enum<VEArm::ArmBodies>("ArmBodies", {{"HUMERUS", 0}, {"ULNA", 1}, {"HAND", 2}, {"N_ARM_BODIES", 3}}, "", "indices of bodies for arm");
  reg.Enum<VEArm::ArmJoints>("ArmJoints", {{"SHOULDER", 0}, {"ELBOW", 1}, {"WRIST", 2}, {"N_ARM_JOINTS", 3}});
  reg.Enum<VEArm::ArmSide>("ArmSide", {{"RIGHT_ARM", 0}, {"LEFT_ARM", 1}});
  reg.Enum<VEArm::UpAxis>("UpAxis", {{"Y", 0}, {"Z", 1}});
  reg.Enum<VEArm::MuscGeo>("MuscGeo", {{"OLD_GEO", 0, "<-- 11 muscles"}, {"NEW_GEO", 1, "<-- 12 muscles"}});
  reg.Enum<VEArm::MuscType>("MuscType", {
      {"LINEAR", 0, "simple linear case where output force is proportional to stimulus"},
      {"HILL", 1, "Hill-type muscle"}});
  reg.Enum<VEArm::ControlType>("ControlType", {
      {"PID", 0, "proportional, integral, derivative controller -- separate gain terms for reach of these factors"},
      {"ERR_VEL", 1, "stimulus proportional to the current error minus the muscles' velocity, with the single gain gains.ev"}});
  reg.Enum<VEArm::ShowIPType>("ShowIPType", {
      {"NO_IPS", 0, "don't show any IP's"},
      {"IP_STIM", 1, "show insertion points colored by stimulation"},
      {"IP_GAINS", 2, "show insertion points colored by gain"},
      {"IP_LEN", 3, "show insertion points colored by normalized length"},
      {"IP_VEL", 4, "show insertion points colored by normalized velocity"},
      {"IP_TRG", 5, "show insertion points colored by normalized target length"},
      {"IP_ERR", 6, "show insertion points colored by length error"},
      {"IP_ERR_DRV", 7, "show insertion points colored by error derivative"},
      {"IP_DEL_ERR", 8, "show insertion points colored by delayed length error"},
      {"IP_DEL_ERR_DT", 9, "show insertion points colored by the derivative of the delayed length error"},
      {"IP_IO_ERR", 10, "show insertion points colored by IO error signal"},
      {"IP_MUSC", 11, "show insertion points colored by muscle number"}});
  reg.Member(&VEArm::torso, "torso", "",
             "the torso body -- must be set before ConfigArm -- a VEBody of another object (typically in the same object group) to which the shoulder attaches");
  reg.Member(&VEArm::arm_input_data, "arm_input_data", "",
             "data table with arm state information as input to a network -- contains a single current record -- copy each row to another table if you want to keep a record");
  reg.Member(&VEArm::arm_log_data, "arm_log_data", "",
             "data table with a log of the arm's state during a reach -- data is automatically logged if this is set, and log is reset when StartNewReach is called");
  reg.Member(&VEArm::arm_pro_data, "arm_pro_data", "",
             "muscle length and speed history, padded at the start of a reach so that it can be read delays.pro_st rows back from the end");
  reg.Member(&VEArm::arm_vis_data, "arm_vis_data", "", "hand position and speed history, read delays.vis_st rows back from the end");
  reg.Member(&VEArm::arm_eff_data, "arm_eff_data", "", "stimulus history, read delays.eff_st rows back from the end");
  reg.Member(&VEArm::show_ips, "show_ips", "",
             "whether and how to show the insertion points as coloured spheres");
  reg.Member(&VEArm::name_prefix, "name_prefix", "", "prefix for the names of the bodies and joints the arm creates (e.g. left_ or right_)");
  reg.Member(&VEArm::arm_side, "arm_side", "", "which arm: changes the built geometry and where the shoulder sits on the torso");
  reg.Member(&VEArm::up_axis, "up_axis", "", "which axis points upwards: Y (the 3D display's convention) or Z");
  reg.Member(&VEArm::musc_geo, "musc_geo", "", "muscle geometry: 11 or 12 muscles and their insertion points");
  reg.Member(&VEArm::musc_type, "musc_type", "", "muscle model of the muscle objects the arm creates");
  reg.Member(&VEArm::hill_mu, "hill_mu", "CONDSHOW_ON_musc_type:HILL DEF_0.06",
             "mu parameter for Hill-type muscles (dependence of the threshold length on velocity), used by the ERR_VEL controller");
  reg.Member(&VEArm::ctrl_type, "ctrl_type", "", "type of controller to use to drive muscles in response to the target lengths");
  reg.Member(&VEArm::world_step, "world_step", "READ_ONLY", "copy of the owning world's stepsize, used for speeds");
  reg.Member(&VEArm::arm_time, "arm_time", "GUI_READ_ONLY SHOW NO_SAVE", "time since the reach started, in seconds of world time");
  reg.Member(&VEArm::delays, "delays", "", "delay parameters -- used to delay inputs/outputs to VEArm -- the arm starts receiving the relevant inputs/outputs at the time step specified (so a delay value of 1 = no delay)");
  reg.Member(&VEArm::gains, "gains", "", "gain parameters");
  reg.Member(&VEArm::pid, "pid", "CONDSHOW_ON_ctrl_type:PID", "PID control parameters");
  reg.Member(&VEArm::io_err, "io_err", "", "error signal parameters");
  reg.Member(&VEArm::damping, "damping", "", "angular damping of the humerus and ulna bodies");
  reg.Member(&VEArm::alens, "alens", "READ_ONLY SHOW", "arm lengths of the last configuration");
  reg.Member(&VEArm::init_angs, "init_angs", "READ_ONLY SHOW", "initial angles set by MoveToTarget or SetPose");
  reg.Member(&VEArm::targ_angs, "targ_angs", "READ_ONLY SHOW", "target angles computed by TargetLengths");
  reg.Member(&VEArm::cur_angs, "cur_angs", "READ_ONLY SHOW", "current angles, updated as the arm moves");
  reg.Member(&VEArm::n_musc, "n_musc", "READ_ONLY", "number of muscles");
  reg.Member(&VEArm::muscles, "muscles", "", "the arm's muscles");
  // Members registered with this string are not saved with the project. After a load the insertion
  // tables, n_musc and the length ranges among them have to be rebuilt, which is the work of
  // Dump_Load_post.
  const char* ex = "EXPERT NO_SAVE";
  reg.Member(&VEArm::R, "R", "READ_ONLY HIDDEN NO_SAVE", "the current 3x3 shoulder rotation");
  reg.Member(&VEArm::ShouldIP, "ShouldIP", ex, "torso-side (shoulder) insertion points, shoulder-relative, at rest");
  reg.Member(&VEArm::ArmIP, "ArmIP", ex, "humerus insertion points at rest");
  reg.Member(&VEArm::FarmIP, "FarmIP", ex, "ulna (forearm) insertion points at rest");
  reg.Member(&VEArm::p1, "p1", ex, "first end points of the bending lines");
  reg.Member(&VEArm::p2, "p2", ex, "second end points of the bending lines");
  reg.Member(&VEArm::ct, "ct", ex, "a self-inverse matrix that converts between Y-up and Z-up coordinates");
  reg.Member(&VEArm::should_loc, "should_loc", "READ_ONLY", "shoulder location in world coordinates");
  reg.Member(&VEArm::max_lens, "max_lens", ex, "maximum muscle lengths, used to normalize lengths");
  reg.Member(&VEArm::min_lens, "min_lens", ex, "minimum muscle lengths");
  reg.Member(&VEArm::rest_lens, "rest_lens", ex, "resting muscle lengths");
  reg.Member(&VEArm::spans, "spans", ex, "1 / (max_lens - min_lens), per muscle");
  reg.Member(&VEArm::lens, "lens", ex, "current muscle lengths as sensed");
  reg.Member(&VEArm::lens_mag, "lens_mag", ex, "magnitude of lens");
  reg.Member(&VEArm::vels, "vels", ex, "current muscle velocities as sensed");
  reg.Member(&VEArm::vels_mag, "vels_mag", ex, "magnitude of vels");
  reg.Member(&VEArm::lens_norm, "lens_norm", ex, "normalized lengths");
  reg.Member(&VEArm::vels_norm, "vels_norm", ex, "normalized velocities (sigmoid, 0.5 at rest)");
  reg.Member(&VEArm::stims_p, "stims_p", ex, "P part of the PID stimulus");
  reg.Member(&VEArm::stims_p_mag, "stims_p_mag", ex, "magnitude of stims_p");
  reg.Member(&VEArm::stims_i, "stims_i", ex, "I part of the PID stimulus");
  reg.Member(&VEArm::stims_i_mag, "stims_i_mag", ex, "magnitude of stims_i");
  reg.Member(&VEArm::stims_d, "stims_d", ex, "D part of the PID stimulus");
  reg.Member(&VEArm::stims_d_mag, "stims_d_mag", ex, "magnitude of stims_d");
  reg.Member(&VEArm::stims, "stims", ex, "total stimulus, gains applied");
  reg.Member(&VEArm::stims_mag, "stims_mag", ex, "magnitude of stims");
  reg.Member(&VEArm::stims_max, "stims_max", ex, "maximum of stims");
  reg.Member(&VEArm::gains_cur, "gains_cur", ex, "current per-muscle gains (default 1)");
  reg.Member(&VEArm::gains_mag, "gains_mag", ex, "magnitude of gains_cur");
  reg.Member(&VEArm::gains_max, "gains_max", ex, "maximum of gains_cur");
  reg.Member(&VEArm::forces, "forces", ex, "the force vector of every muscle from the last application, one row per muscle");
  reg.Member(&VEArm::targ_lens, "targ_lens", ex, "target muscle lengths (set by TargetLengths)");
  reg.Member(&VEArm::targ_lens_norm, "targ_lens_norm", ex, "normalized target lengths");
  reg.Member(&VEArm::targ_lens_mag, "targ_lens_mag", ex, "magnitude of targ_lens");
  reg.Member(&VEArm::err_len, "err_len", ex, "targ_lens - lens");
  reg.Member(&VEArm::err_len_mag, "err_len_mag", ex, "magnitude of err_len");
  reg.Member(&VEArm::err_len_prv, "err_len_prv", ex, "previous err_len");
  reg.Member(&VEArm::err_itg, "err_itg", ex, "integrated error (I)");
  reg.Member(&VEArm::err_itg_mag, "err_itg_mag", ex, "magnitude of err_itg");
  reg.Member(&VEArm::err_drv, "err_drv", ex, "error derivative (D)");
  reg.Member(&VEArm::err_drv_dra, "err_drv_dra", ex, "running average of the error derivative, used by the D term");
  reg.Member(&VEArm::err_drv_dra_mag, "err_drv_dra_mag", ex, "magnitude of err_drv_dra");
  const char* ros = "READ_ONLY SHOW";
  reg.Member(&VEArm::targ_pos_abs, "targ_pos_abs", ros, "target position, absolute");
  reg.Member(&VEArm::targ_pos_rel, "targ_pos_rel", ros, "target position relative to the shoulder");
  reg.Member(&VEArm::targ_pos_norm, "targ_pos_norm", ros, "target position, normalized");
  reg.Member(&VEArm::targ_rel_d, "targ_rel_d", ros, "distance of the target from the shoulder");
  reg.Member(&VEArm::hand_pos_abs, "hand_pos_abs", ros, "hand position, absolute");
  reg.Member(&VEArm::hand_pos_rel, "hand_pos_rel", ros, "hand position relative to the shoulder");
  reg.Member(&VEArm::hand_pos_norm, "hand_pos_norm", ros, "hand position, normalized");
  reg.Member(&VEArm::hand_pos_prv, "hand_pos_prv", ros, "previous relative hand position");
  reg.Member(&VEArm::hand_pos_norm_prv, "hand_pos_norm_prv", ros, "previous normalized hand position");
  reg.Member(&VEArm::hand_vel, "hand_vel", ros, "hand displacement over the last step");
  reg.Member(&VEArm::hand_vel_norm, "hand_vel_norm", ros, "hand displacement, sigmoid-normalized");
  reg.Member(&VEArm::hand_vel_mag, "hand_vel_mag", ros, "hand speed per step");
  reg.Member(&VEArm::hand_vra, "hand_vra", ros, "running average of hand speed -- a good sign that the reach has stopped");
  reg.Member(&VEArm::hand_pos_err, "hand_pos_err", ros, "targ_pos_rel - hand_pos_rel");
  reg.Member(&VEArm::hand_pos_err_mag, "hand_pos_err_mag", ros, "length of hand_pos_err");
  reg.Member(&VEArm::avg_time, "avg_time", "SHOW", "average time of a reach in seconds");
  reg.Member(&VEArm::total_dist, "total_dist", "SHOW", "distance from hand to target at the start of the reach");
  reg.Member(&VEArm::max_vel, "max_vel", "SHOW", "peak speed of an isochronous movement (IsoMaxVel)");
  reg.Member(&VEArm::iso_err, "iso_err", "SHOW", "isochrony error (0 until IsoMaxVel has given max_vel)");
  reg.Member(&VEArm::del_lens_norm, "del_lens_norm", ros, "normalized lengths delayed by the proprioceptive delay");
  reg.Member(&VEArm::del_vels_norm, "del_vels_norm", ros, "normalized velocities delayed by the proprioceptive delay");
  reg.Member(&VEArm::del_hand_pos_norm, "del_hand_pos_norm", ros, "normalized hand position delayed by the visual delay");
  reg.Member(&VEArm::del_hand_vel_norm, "del_hand_vel_norm", ros, "normalized hand velocity delayed by the visual delay");
  reg.Member(&VEArm::del_stims, "del_stims", ex, "stimuli (gains applied) delayed by the effector delay");
  reg.Member(&VEArm::del_gains, "del_gains", ex, "gains delayed by the effector delay");
  reg.Member(&VEArm::del_hand_err, "del_hand_err", ros, "targ_pos_norm - del_hand_pos_norm");
  reg.Member(&VEArm::del_hand_err_mag, "del_hand_err_mag", ros, "length of del_hand_err");
  reg.Member(&VEArm::del_hand_err_prv, "del_hand_err_prv", ros, "previous del_hand_err_mag");
  reg.Member(&VEArm::del_hand_err_dt, "del_hand_err_dt", ros, "rate of change of del_hand_err_mag");
  reg.Member(&VEArm::del_hand_err_dt_ra, "del_hand_err_dt_ra", ros,
             "running average of del_hand_err_dt -- the key value driving the error signal");
  reg.Member(&VEArm::hand_io_err, "hand_io_err", "READ_ONLY SHOW NO_SAVE", "the hand's error signal");
  reg.Member(&VEArm::del_lens_err, "del_lens_err", ros, "targ_lens_norm - del_lens_norm");
  reg.Member(&VEArm::del_lens_err_prv, "del_lens_err_prv", ros, "previous del_lens_err");
  reg.Member(&VEArm::del_lens_err_dt, "del_lens_err_dt", ros, "rate of change of del_lens_err");
  reg.Member(&VEArm::musc_io_err, "musc_io_err", ros, "per-muscle error signal (0 or 1)");
  reg.Member(&VEArm::musc_io_err_mag, "musc_io_err_mag", ros, "magnitude of musc_io_err");

  // In the registrations below, the last list of strings gives defaults for the trailing
  // arguments. MoveToTarget names four arguments and one default, so shoulder is true when left
  // out while the three coordinates must be given.
  reg.Method(&VEArm::Init, "Init", "BUTTON CAT_ODE", "re-initialize the arm's state and its bodies and joints in the physics");
  reg.Method(&VEArm::Step_pre, "Step_pre", "EXPERT CAT_ODE", "the arm's control step, run by the world before each physics step");
  reg.Method(&VEArm::CurFromODE, "CurFromODE", "CAT_ODE",
             "read the stepped values back and move the insertion points with the bodies", {"updt_disp"}, {"false"});
  reg.Method(&VEArm::CheckArm, "CheckArm", "CAT_Init", "true when the arm is configured: torso, bodies, joints and muscles", {"quiet"}, {"false"});
  reg.Method(&VEArm::InitMuscles, "InitMuscles", "CAT_Init", "build the insertion-point tables, create the muscles and compute their length ranges");
  reg.Method(&VEArm::ConfigArm, "ConfigArm", "BUTTON CAT_Init",
             "store the arm lengths and build the arm: bodies, joints, insertion points and muscles -- the torso must be set",
             {"humerus_length", "humerus_radius", "ulna_length", "ulna_radius", "hand_length", "hand_radius", "elbow_gap",
              "wrist_gap", "sh_off_x", "sh_off_y", "sh_off_z"},
             {"0.28", "0.015", "0.22", "0.015", "0.08", "0.03", "0.08", "0.03", "0", "0", "0"});
  reg.Method(&VEArm::ReConfigArm, "ReConfigArm", "BUTTON CAT_Init",
             "rebuild the arm from the lengths in alens -- usable directly to build the arm with default lengths");
  reg.Method(&VEArm::MoveToTarget, "MoveToTarget", "BUTTON CAT_Init",
             "rebuild the arm and pose it with the hand at the target -- shoulder-relative coordinates when shoulder is true, else absolute -- false (with a message) when the target is out of reach",
             {"trg_x", "trg_y", "trg_z", "shoulder"}, {"true"});
  reg.Method(&VEArm::SetPose, "SetPose", "BUTTON CAT_Init",
             "rebuild the arm and pose it at the given angles (right-hand rule for positive rotations)",
             {"vert_axis_rot", "abduction", "rotation", "elbow_ang"});
  reg.Method(&VEArm::TargetLengths, "TargetLengths", "BUTTON CAT_Target",
             "set the target position (absolute coordinates), target angles and target muscle lengths for the controller",
             {"trg_x", "trg_y", "trg_z"});
  reg.Method(&VEArm::NoisyTargetLengths, "NoisyTargetLengths", "CAT_Target",
             "as TargetLengths, with noise added to one angle, to generate plausible target lengths for training",
             {"trg_x", "trg_y", "trg_z"});
  reg.Method(&VEArm::GetRandomTarget_script, "GetRandomTarget", "CAT_Target",
             "a random target reachable by the arm, in absolute coordinates, into trg",
             {"trg", "x_ang_min", "x_ang_max", "y_ang_min", "y_ang_max", "z_ang_min", "z_ang_max", "min_dist", "max_dist"},
             {"0", "1.5", "0", "0", "-3.14159", "3.14159", "0.2", "0.9"});
  reg.Method(&VEArm::StartNewReach, "StartNewReach", "CAT_Updt",
             "start a reach: re-initialize the arm's state, read the current state, reset and pad the delay tables -- call only when everything else is initialized");
  reg.Method(&VEArm::UpdateArmStep, "UpdateArmStep", "CAT_Updt", "one control step (run by Step_pre)");
  reg.Method(&VEArm::ApplyStim_script, "ApplyStim", "CAT_Updt",
             "apply stimuli to the muscles and their forces to the bodies; fs receives the forces -- with flip_sign the stimuli's signs are flipped (this is how the math works out for ComputeStim)",
             {"stms", "fs", "flip_sign"}, {"true"});
  reg.Method(&VEArm::ComputeIOErr, "ComputeIOErr", "", "error signals from the delayed values");
  reg.Method(&VEArm::SetMuscGains_script, "SetMuscGains", "CAT_Gains", "copy new gains into gains_cur", {"new_gains"});
  reg.Method(&VEArm::SetAllMuscGains, "SetAllMuscGains", "CAT_Gains", "set every muscle gain", {"all_gain"}, {"1.0"});
  reg.Method(&VEArm::SetMuscGain, "SetMuscGain", "CAT_Gains", "set one muscle's gain; returns it (0 for no such muscle)", {"musc_no", "gn"}, {"1.0"});
  reg.Method(&VEArm::IncrMuscGain, "IncrMuscGain", "CAT_Gains", "add to one muscle's gain; returns it", {"musc_no", "gain_inc"});
  reg.Method(&VEArm::DecayMuscGain, "DecayMuscGain", "CAT_Gains", "decay one muscle's gain toward 1; returns it", {"musc_no", "decay_rate"});
  RegRefMethod(reg, &VEArm::Bender, "Bender", "",
               "whether the muscle from a to c wraps around the bending line from p1 to p2; when it does, p3 receives "
               "the wrapping point",
               {"p3", "a", "c", "p1", "p2"});
  reg.Method(&VEArm::Lengths_script, "Lengths", "CAT_State", "each muscle's current length", {"len"});
  reg.Method(&VEArm::NormLengths_script, "NormLengths", "CAT_State", "normalized lengths", {"len_nrm", "len"});
  reg.Method(&VEArm::Vels_script, "Vels", "CAT_State", "each muscle's current speed", {"vel"});
  reg.Method(&VEArm::NormVels_script, "NormVels", "CAT_State", "normalized speeds (sigmoid, 0.5 at 0)", {"vel_nrm", "vel"});
  reg.Method(&VEArm::IsoMaxVel, "IsoMaxVel", "CAT_State", "max_vel = 2.5 * total_dist / avg_time");
  reg.Method(&VEArm::IsoError, "IsoError", "CAT_State", "compute iso_err");
  reg.Method(&VEArm::HandPos_script, "HandPos", "CAT_State", "the hand's position", {"hpos"});
  reg.Method(&VEArm::HandPosRel_script, "HandPosRel", "CAT_State", "the hand's position relative to the shoulder", {"hpos"});
  reg.Method(&VEArm::HandPosNorm_script, "HandPosNorm", "CAT_State", "a shoulder-relative position, normalized", {"hpos_nrm", "hpos"});
  reg.Method(&VEArm::InitArmData, "InitArmData", "CAT_Data",
             "initialize the arm's data tables -- called automatically during configure arm and StartNewReach");
  reg.Method(&VEArm::SetTargetLengthsFmTable, "SetTargetLengthsFmTable", "CAT_Target",
             "not available: reports so and returns false, leaving the target lengths as they are");
}

// ---------------------------------------------------------------- lifecycle

void VEArm::Initialize() {
  // The defaults describe a right arm, Y up, with the new geometry, and the values further down
  // depend on that choice: n_musc is 12 and the length tables have 12 entries. Changing the
  // default geometry here means changing those too.
  show_ips = NO_IPS;
  arm_side = RIGHT_ARM;
  up_axis = Y;
  musc_geo = NEW_GEO;
  musc_type = LINEAR;
  hill_mu = 0.06f;
  ctrl_type = PID;
  world_step = 0.005f;
  arm_time = 0.0f;
  // Has to be set before the InitState_ calls at the end, which size the per-muscle vectors by it.
  n_musc = 12;
  ct.SetGeom(2, 3, 3);
  // Maps (x, y, z) to (-x, z, y). Doing it twice gives the point back, so the one matrix serves
  // both directions, and its determinant is +1, so it is a true rotation that keeps left and right
  // apart.
  static const float kCt[9] = {-1, 0, 0, 0, 0, 1, 0, 1, 0};
  std::copy(kCt, kCt + 9, ct.el);
  should_loc = 0.0f;
  // Starting ranges for an arm that is not yet configured; ComputeLengthRanges replaces the three
  // tables with values measured on the actual geometry.
  static const float kMax[12] = {0.175f, 0.175f, 0.2f, 0.105f, 0.105f, 0.225f, 0.21f, 0.27f, 0.235f, 0.385f, 0.29f, 0.23f};
  static const float kMin[12] = {0.08f, 0.08f, 0.08f, 0.058f, 0.058f, 0.15f, 0.135f, 0.13f, 0.15f, 0.27f, 0.22f, 0.12f};
  static const float kRest[12] = {0.155f, 0.144f, 0.115f, 0.093f, 0.067f, 0.18f, 0.159f, 0.172f, 0.172f, 0.353f, 0.237f, 0.184f};
  Vec(max_lens, 12); std::copy(kMax, kMax + 12, max_lens.el);
  Vec(min_lens, 12); std::copy(kMin, kMin + 12, min_lens.el);
  Vec(rest_lens, 12); std::copy(kRest, kRest + 12, rest_lens.el);
  lens_mag = vels_mag = 0.0f;
  stims_p_mag = stims_i_mag = stims_d_mag = stims_mag = stims_max = 0.0f;
  gains_mag = gains_max = 1.0f;
  targ_lens_mag = err_len_mag = err_itg_mag = err_drv_dra_mag = 0.0f;
  targ_rel_d = hand_vel_mag = hand_vra = hand_pos_err_mag = 0.0f;
  avg_time = 2.0f;
  total_dist = max_vel = iso_err = 0.0f;
  del_hand_err_mag = del_hand_err_prv = del_hand_err_dt = del_hand_err_dt_ra = 0.0f;
  hand_io_err = false;
  musc_io_err_mag = 0.0f;
  // The three angle records carry their own copy of the up axis, which has to follow up_axis
  // wherever that can change: here, after an edit, after a load and in ReConfigArm.
  init_angs.up_y = targ_angs.up_y = cur_angs.up_y = (up_axis == Y);
  InitState_Base();
  InitState_Stim();
  InitState_IOErr();
}

void VEArm::Destroy() { CutLinks(); }

// Drops the arm's own references first and then lets the base class cut the rest.
void VEArm::CutLinks() {
  color_scale_.reset();
  in_tab_ = log_tab_ = nullptr;
  inherited::CutLinks();
}

void VEArm::Copy_(const VEArm& cp) {
  StatTypeDef()->CopyOnlySameType(this, &cp);
  in_tab_ = log_tab_ = nullptr;   // the column caches are made again for the copy's tables
  pro_cols_ = vis_cols_ = eff_cols_ = ColCache();
}

// Brings the embedded records and the angle convention up to date, but this override does not
// touch bodies, joints or insertion points. After a change of up_axis, arm_side, musc_geo or a
// length, ReConfigArm has to be run for the built arm to follow.
void VEArm::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  delays.UpdateAfterEdit_impl();
  alens.UpdateAfterEdit_impl();
  init_angs.up_y = targ_angs.up_y = cur_angs.up_y = (up_axis == Y);
}

void VEArm::Dump_Load_post() {
  inherited::Dump_Load_post();
  // up_y is not saved, so without this line a Z-up arm would come back with the default Y-up
  // reading of its angles.
  init_angs.up_y = targ_angs.up_y = cur_angs.up_y = (up_axis == Y);
  // mended: the insertion tables and length ranges are not saved but the muscles are; they
  // are rebuilt from the saved geometry and lengths, so a loaded arm reaches as before
  // (the saved muscles keep their own parameters; a geometry changed since the last
  // configuration gives another muscle count, which CheckArm then reports)
  if (torso.ptr() && muscles.size > 0 && bodies.size >= N_ARM_BODIES && joints.size >= N_ARM_JOINTS) {
    // Follows the order of ReConfigArm: the offset needs the torso's box, should_loc needs the
    // offset, and the geometry needs the lengths.
    ShoulderOffset();
    should_loc = torso->init_pos + taVector3f(alens.sh_x, alens.sh_y, alens.sh_z);
    BuildGeometry();
    // BuildGeometry has just set n_musc from the tables. If the project was saved with 11 muscles
    // but musc_geo now asks for the new geometry, n_musc is 12 and the rest is left out, because
    // the length ranges could not be computed for a mismatched arm.
    if (muscles.size == n_musc) {
      ComputeLengthRanges();
      UpdateIPs();
      InitState();
    }
  }
}

// ---------------------------------------------------------------- structure

bool VEArm::CheckArm(bool quiet) {
  // Runs through the four tests without stopping at the first failure, so that one call reports
  // everything that is missing. With quiet set, the result is the same but no message is issued.
  bool ok = true;
  auto fail = [&](bool test, const char* msg) {
    if (!test) return;
    ok = false;
    if (!quiet) TestError_impl(true, "CheckArm", msg);
  };
  fail(!torso.ptr(), "torso not set -- must specify a body in another object to serve as the torso");
  fail(bodies.size < N_ARM_BODIES, "number of bodies < N_ARM_BODIES -- run ConfigArm");
  fail(joints.size < N_ARM_JOINTS, "number of joints < N_ARM_JOINTS -- run ConfigArm");
  // A muscle has two end points of three coordinates, hence the division by 6. The new geometry
  // has 10 + 11 + 3 = 24 rows, 72 numbers, which gives 12 muscles; the old one has 9 + 10 + 3 = 22
  // rows, 66 numbers and 11 muscles.
  fail((ShouldIP.size + ArmIP.size + FarmIP.size) / 6 != n_musc || muscles.size != n_musc,
       "number of muscles doesn't match number of insertion points -- run ConfigArm");
  return ok;
}

// Stores the eleven lengths and leaves the building to ReConfigArm. The torso is tested first so
// that a refused call leaves the previous lengths in alens as they were.
bool VEArm::ConfigArm(float humerus_length, float humerus_radius, float ulna_length, float ulna_radius,
                      float hand_length, float hand_radius, float elbow_gap, float wrist_gap, float sh_off_x,
                      float sh_off_y, float sh_off_z) {
  if (TestError(!torso.ptr(), "ConfigArm",
                "torso not set -- must specify a body in another object to serve as the torso before running ConfigArm"))
    return false;
  alens.humerus = humerus_length; alens.humerus_radius = humerus_radius;
  alens.ulna = ulna_length; alens.ulna_radius = ulna_radius;
  alens.hand = hand_length; alens.hand_radius = hand_radius;
  alens.elbow_gap = elbow_gap; alens.wrist_gap = wrist_gap;
  alens.sh_off_x = sh_off_x; alens.sh_off_y = sh_off_y; alens.sh_off_z = sh_off_z;
  alens.UpdateAfterEdit_impl();
  return ReConfigArm();
}

void VEArm::ShoulderOffset() {
  const taVector3f& b = torso->box;
  const bool right = arm_side == RIGHT_ARM;
  if (up_axis == Y) {
    alens.sh_x = alens.sh_off_x + (right ? -1.0f : 1.0f) * (0.5f * b.x + 0.07f);
    alens.sh_y = alens.sh_off_y + 0.5f * b.y;
    alens.sh_z = alens.sh_off_z;
  } else {
    alens.sh_x = alens.sh_off_x + (right ? 1.0f : -1.0f) * (0.5f * b.x + 0.07f);
    alens.sh_y = alens.sh_off_y;
    alens.sh_z = alens.sh_off_z + 0.5f * b.z;
  }
}

// Builds the arm from alens in an order that matters: lengths and shoulder first, then bodies
// hanging straight down, then the joints that link them, then muscles, then the physics objects,
// and last the state of a fresh reach. It can be run again on an existing arm.
bool VEArm::ReConfigArm() {
  if (TestError(!torso.ptr(), "ReConfigArm",
                "torso not set -- must specify a body in another object to serve as the torso before running ConfigArm"))
    return false;
  alens.UpdateAfterEdit_impl();
  init_angs.up_y = targ_angs.up_y = cur_angs.up_y = (up_axis == Y);
  ShoulderOffset();
  // Taken from the torso's initial place, because the arm's bodies are laid out at their initial
  // places too.
  should_loc = torso->init_pos + taVector3f(alens.sh_x, alens.sh_y, alens.sh_z);
  static const float kCt[9] = {-1, 0, 0, 0, 0, 1, 0, 1, 0};
  Geom(ct, 3, 3);
  std::copy(kCt, kCt + 9, ct.el);
  // The groups only grow here. Bodies and joints that already exist are kept and set again in
  // place, so pointers to them stay good, and extra ones beyond the first three are left alone.
  if (bodies.size < N_ARM_BODIES) bodies.SetSize(N_ARM_BODIES);
  if (joints.size < N_ARM_JOINTS) joints.SetSize(N_ARM_JOINTS);
  if (VEWorld* w = GetWorld()) world_step = w->stepsize;

  const bool zup = up_axis == Z;
  // Two helpers for two frames: at_v gives a world position for a body, while on_v further down
  // gives an offset from a body's centre for a joint anchor. Mixing them up would move a joint by
  // the shoulder's world position.
  auto at_v = [&](float dv) {   // should_loc moved by dv along the vertical axis
    taVector3f p = should_loc;
    if (zup) p.z += dv; else p.y += dv;
    return p;
  };
  auto on_v = [&](float dv) { taVector3f p(0.0f); if (zup) p.z = dv; else p.y = dv; return p; };
  const char* names[3] = {"Humerus", "Ulna", "Hand"};
  const float blen[3] = {alens.humerus, alens.ulna, alens.hand};
  const float brad[3] = {alens.humerus_radius, alens.ulna_radius, alens.hand_radius};
  // Distances of the body centres below the shoulder. With the lengths 0.28, 0.22 and 0.08 and the
  // gaps 0.08 and 0.03, they are 0.14 for the humerus, 0.28 + 0.11 + 0.08 = 0.47 for the ulna and
  // 0.65 for the hand, which is Ltot.
  const float bpos[3] = {-alens.humerus_mid, -alens.humerus - alens.ulna_mid - alens.elbow_gap,
                         -(alens.humerus + alens.ulna + alens.elbow_gap + alens.wrist_gap + alens.hand_mid)};
  for (int i = 0; i < N_ARM_BODIES; ++i) {
    VEBody* b = bodies.FastEl(i);
    b->name = name_prefix + names[i];
    b->shape = VEBody::CAPSULE;
    b->long_axis = zup ? VEBody::LONG_Z : VEBody::LONG_Y;
    b->length = blen[i];
    b->radius = brad[i];
    b->init_pos = at_v(bpos[i]);
    b->cur_pos = b->init_pos;
    // The bodies start unturned with their long axis along the vertical, which lets the joint
    // anchors below be written as plain vertical offsets. The quaternion, the axis-angle form and
    // the Euler angles are all set to no rotation so that they agree with one another.
    b->init_quat.SetIdentity();
    b->cur_quat.SetIdentity();
    b->init_rot.SetXYZR(1.0f, 0.0f, 0.0f, 0.0f);
    b->init_euler = 0.0f;
    b->Init_Rotation();
    b->init_lin_vel = 0.0f;
    b->init_ang_vel = 0.0f;
  }
  VEJoint* sh = joints.FastEl(SHOULDER);
  sh->name = name_prefix + "Shoulder";
  sh->joint_type = VEJoint::BALL;
  sh->body1 = torso.ptr();
  sh->body2 = bodies.FastEl(HUMERUS);
  // Relative to the torso's centre, as the torso is body1; the same three numbers added to its
  // initial position gave should_loc.
  sh->anchor.Set(alens.sh_x, alens.sh_y, alens.sh_z);
  VEJoint* el = joints.FastEl(ELBOW);
  el->name = name_prefix + "Elbow";
  el->joint_type = VEJoint::HINGE;
  el->body1 = bodies.FastEl(HUMERUS);
  el->body2 = bodies.FastEl(ULNA);
  // Measured from the humerus's centre to the middle of the elbow gap: 0.14 + 0.04 = 0.18 below it
  // with the lengths above, or 0.32 below the shoulder, which is La. Init_Joints works out the
  // same point again, so the two have to be changed together.
  el->anchor = on_v(-(alens.humerus_mid + alens.elbow_gap_mid));
  HangingElbowAxes(el);
  VEJoint* wr = joints.FastEl(WRIST);
  wr->name = name_prefix + "Wrist";
  // The hand rides rigidly on the ulna, and no muscle crosses the wrist. That is why the arm's
  // pose is fully given by three shoulder angles and one elbow angle.
  wr->joint_type = VEJoint::FIXED;
  wr->body1 = bodies.FastEl(ULNA);
  wr->body2 = bodies.FastEl(HAND);
  wr->anchor = on_v(-(alens.ulna_mid + alens.wrist_gap_mid));

  // Comes after the bodies and joints because the length ranges are measured through AngToLengths,
  // whose CheckArm call wants them in place. UpdateIPs follows once the muscles exist.
  InitMuscles();
  UpdateIPs();
  // The hand is left out: it is fixed to the ulna and so turns with it.
  for (int i : {(int)HUMERUS, (int)ULNA}) {
    bodies.FastEl(i)->SetAngularDamping(damping.fac);
    bodies.FastEl(i)->SetAngularDampingThreshold(damping.thr);
  }
  SigEmitUpdated();
  // mended: only the arm's own bodies, joints and muscles are initialised (the whole world's
  // re-initialisation reset every other body); a world not yet made is made here
  VEWorld* w = GetWorld();
  if (w && !w->world_id) w->Init();
  else Init();
  // Placed after the physics objects exist, since a reach starts by reading the arm's current
  // state.
  StartNewReach();
  // A missing Program is reported but is not a failure: the arm is built and the result is still
  // true.
  TestWarning(!GetOwner(Program::StatTypeDef()) && !arm_pro_data.ptr() && !arm_vis_data.ptr() && !arm_eff_data.ptr(),
              "ReConfigArm", "no Program owns this arm, so its delay tables cannot be made: its signals pass without delay");
  return true;
}

// Names the muscles whose path is a straight line whatever the pose. They keep their rows in p1
// and p2 so that the row number stays the muscle number. The numbers differ by one between the
// geometries because the new one starts with two muscles where the old one has a single first one.
bool VEArm::NonWrapping(int i) const {
  return musc_geo == OLD_GEO ? (i == 2 || i == 3) : (i == 3 || i == 4);
}

// Writes the points as they are for a right arm with Z up, relative to the shoulder, with the arm
// hanging along negative z. ArmFrameTables then turns them for the other cases. The row order is
// the muscle order, and the angle tables at the top and AngToLengths rely on it.
void VEArm::FillInsertionTables() {
  using V = taVector3f;
  const float La = alens.La;
  if (musc_geo == OLD_GEO) {
    SetRows(ShouldIP, {V(-0.05f, 0, 0), V(-0.11f, 0, -0.07f), V(-0.08f, 0.05f, 0), V(-0.08f, -0.05f, 0),
                       V(-0.14f, 0.06f, 0.01f), V(-0.1f, -0.05f, 0.01f), V(-0.14f, 0.06f, -0.12f),
                       V(-0.1f, -0.05f, -0.12f), V(-0.02f, 0.02f, 0.01f)});
    // Has one row more than ShouldIP. The first rows pair up with the shoulder points one to one,
    // and the last two are the upper-arm ends of the muscles that run to the forearm.
    SetRows(ArmIP, {V(0.02f, 0, -0.05f), V(-0.02f, 0, -0.05f), V(0, 0.02f, 0), V(0, -0.02f, 0),
                    V(-0.01f, 0.01f, -0.06f), V(-0.01f, -0.01f, -0.06f), V(-0.01f, 0.01f, -0.05f),
                    V(-0.01f, -0.01f, -0.05f), V(0, -0.015f, -0.06f), V(0, 0.015f, -0.15f)});
    // Row i of p1 and p2 is the segment that muscle i may bend over. There are 8 rows here and 9
    // in the new geometry: one for each shoulder-to-humerus muscle, none for the three that end on
    // the forearm.
    SetRows(p1, {V(0.06f, -0.02f, 0.02f), V(0.01f, 0.03f, -0.02f), V(0, 0.02f, 0.01f), V(0, -0.02f, 0.01f),
                 V(-0.02f, 0.03f, 0.02f), V(-0.01f, -0.05f, -0.07f), V(-0.02f, 0.03f, 0.02f), V(-0.01f, -0.05f, -0.07f)});
    SetRows(p2, {V(0.06f, 0.02f, 0.02f), V(0.01f, -0.03f, -0.02f), V(0, 0.02f, -0.01f), V(0, -0.02f, -0.01f),
                 V(-0.03f, 0.03f, -0.06f), V(0, -0.04f, 0.02f), V(-0.03f, 0.03f, -0.06f), V(0, -0.04f, 0.02f)});
  } else {
    SetRows(ShouldIP, {V(-0.05f, -0.01f, 0), V(-0.05f, 0.01f, 0), V(-0.11f, 0, -0.07f), V(-0.08f, 0.01f, 0),
                       V(-0.08f, -0.01f, 0), V(-0.14f, 0.06f, 0), V(-0.1f, -0.05f, 0), V(-0.14f, 0.06f, -0.12f),
                       V(-0.1f, -0.05f, -0.12f), V(-0.02f, 0.02f, 0.01f)});
    SetRows(ArmIP, {V(0.015f, -0.01f, -0.05f), V(0.015f, 0.01f, -0.05f), V(-0.02f, 0, -0.05f), V(0, 0.02f, 0),
                    V(0, -0.02f, 0), V(0.01f, 0.01f, -0.06f), V(0.01f, -0.01f, -0.06f), V(-0.01f, 0.01f, -0.06f),
                    V(-0.01f, -0.01f, -0.06f), V(0, -0.015f, -0.06f), V(0, 0.015f, -0.15f)});
    SetRows(p1, {V(0.03f, -0.04f, 0.01f), V(0.03f, 0, 0.03f), V(0.01f, 0.03f, -0.02f), V(0, 0.02f, 0.01f),
                 V(0, -0.02f, 0.01f), V(-0.02f, 0.03f, 0.02f), V(-0.01f, -0.05f, -0.07f), V(-0.02f, 0.03f, 0.02f),
                 V(-0.01f, -0.05f, -0.07f)});
    SetRows(p2, {V(0.03f, 0, 0.03f), V(0.03f, 0.04f, 0.01f), V(0.01f, -0.03f, -0.02f), V(0, 0.02f, -0.01f),
                 V(0, -0.02f, -0.01f), V(-0.03f, 0.03f, -0.06f), V(0, -0.04f, 0.02f), V(-0.03f, 0.03f, -0.06f),
                 V(0, -0.04f, 0.02f)});
  }
  // The elbow lies at z = -La, so these heights follow the configured lengths and La must be up to
  // date before this runs. With La = 0.32 they are -0.37, -0.29 and -0.36: the second point lies
  // above the elbow's axis, on the far side from the other two.
  SetRows(FarmIP, {V(0, 0.015f, -La - 0.05f), V(0, -0.005f, 0.03f - La), V(-0.01f, 0.015f, -La - 0.04f)});
}

// Carries the five tables from the right-arm Z-up frame into the arm's own. It works in place, so
// it must run once per filling: the matrices used are their own inverses, and a second pass would
// undo the first.
void VEArm::ArmFrameTables() {
  if (up_axis == Z && arm_side == RIGHT_ARM) return;
  float S[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (up_axis == Y) {
    // Y takes the old z and z takes the old y. The point (-0.11, 0, -0.07) becomes (0.11, -0.07,
    // 0) on a right arm and (-0.11, -0.07, 0) on a left one. For the right arm this is the matrix
    // ct; for the left arm the missing sign makes it a mirror image.
    S[0] = arm_side == LEFT_ARM ? 1.0f : -1.0f;
    S[5] = 1.0f;
    S[7] = 1.0f;
  } else {
    // With Z up the left arm is the right arm mirrored in x.
    S[0] = -1.0f;
    S[4] = 1.0f;
    S[8] = 1.0f;
  }
  // The bending lines are turned together with the insertion points; left in the old frame they
  // would bend the muscles over the wrong place.
  for (float_Matrix* t : {&ShouldIP, &ArmIP, &FarmIP, &p1, &p2}) TurnRows(*t, *t, S);
}

// Refills the tables from the constants before turning them, so it can be called any number of
// times. n_musc is taken from the result, which keeps it in step with the chosen geometry.
void VEArm::BuildGeometry() {
  FillInsertionTables();
  ArmFrameTables();
  n_musc = (ShouldIP.size + ArmIP.size + FarmIP.size) / 6;
}

void VEArm::ComputeLengthRanges() {
  // Measures the range of every muscle by posing the arm, on paper, at that muscle's two extreme
  // poses. The muscle objects must already be there in the right number, since AngToLengths
  // refuses an arm that fails CheckArm.
  Vec(max_lens, n_musc);
  Vec(min_lens, n_musc);
  Vec(rest_lens, n_musc);
  const RangeAngles* rng = musc_geo == OLD_GEO ? kOldGeoRange : kNewGeoRange;
  // Mirroring in x reverses turns about the vertical and leaves turns about x alone, so a left arm
  // gets the first and third angle negated and the second unchanged.
  const float side = arm_side == LEFT_ARM ? -1.0f : 1.0f;
  const float min_off = musc_geo == OLD_GEO ? 0.004f : 0.003f;
  // the angle tables are poses of the Z-up frame, R = Rz(a) Rx(b) Rz(g); the same pose of a
  // Y-up arm is Ry(a) Rx(-b) Ry(g), which the Y-up angle convention Ry(g) Rx(b) Ry(a) writes
  // as (g, -b, a). Mended: the tables were used as they are with Y up, which measured the
  // ranges at other poses (some came out with their minimum above their maximum).
  auto lengths = [&](float_Matrix& out, const float* ang) {
    // For muscle 0 of the new geometry, the long pose (pi/7, pi/20, 1.4) on a left arm gives a =
    // -pi/7, b = pi/20 and g = -1.4. With Y up the call is then made with (-1.4, -pi/20, -pi/7).
    const float a = side * ang[0], b = ang[1], g = side * ang[2];
    if (up_axis == Y) AngToLengths(out, g, -b, a, ang[3]);
    else AngToLengths(out, a, b, g, ang[3]);
  };
  float_Matrix tmp;
  // A call computes the lengths of all muscles in one pose, but the extreme poses differ from
  // muscle to muscle, so entry i alone is taken from it.
  for (int i = 0; i < n_musc; ++i) {
    const RangeAngles& r = rng[i];
    lengths(tmp, r.lo);
    // The small margins widen the range a little at both ends, so that the extreme poses
    // themselves normalize to just inside 0 and 1.
    max_lens.el[i] = tmp.el[i] + 0.003f;
    lengths(tmp, r.hi);
    min_lens.el[i] = tmp.el[i] - min_off;
  }
  // One common pose for the rest lengths, unlike the ranges: the shoulder a little turned and
  // raised, the elbow bent by 45 degrees. The lambda applies the side and up axis to it as well.
  const float rest[4] = {-kPi / 4.0f, kPi / 8.0f, 0.0f, kPi / 4.0f};
  lengths(rest_lens, rest);
  Vec(spans, n_musc);
  for (int i = 0; i < n_musc; ++i) {
    // Kept as a reciprocal so that NormLengths just multiplies. A range of no width gets 0, which
    // makes its normalized length 0 and avoids a division by zero.
    const float span = max_lens.el[i] - min_lens.el[i];
    spans.el[i] = span != 0.0f ? 1.0f / span : 0.0f;
  }
}

void VEArm::InitMuscles() {
  // Target lengths computed for the previous geometry mean nothing for the new muscles, so a
  // target has to be set again after this.
  has_target_ = false;
  BuildGeometry();
  // Emptied first so that no muscle of the former type survives. The element type must be set
  // before SetSize, which creates the new muscles from it.
  muscles.Reset();
  muscles.el_typ = musc_type == HILL ? VEHillMuscle::StatTypeDef() : VELinearMuscle::StatTypeDef();
  muscles.SetSize(n_musc);
  Vec(gains_cur, n_musc);
  SetAllMuscGains(1.0f);
  // Last, because it needs muscles.size to equal n_musc; called before SetSize it would fail
  // CheckArm.
  ComputeLengthRanges();
}

// ---------------------------------------------------------------- kinematics

void VEArm::ComputeRMatrix(float alpha, float beta, float gamma) {
  // The names d, e, f and g are the four entries that mix all three angles. Both up axes need the
  // same four values and differ in where they are placed.
  const float sa = std::sin(alpha), ca = std::cos(alpha);
  const float sb = std::sin(beta), cb = std::cos(beta);
  const float sg = std::sin(gamma), cg = std::cos(gamma);
  const float d = cg * ca - cb * sa * sg;
  const float e = -sg * ca - cb * sa * cg;
  const float f = cb * ca * sg + cg * sa;
  const float g = cb * ca * cg - sg * sa;
  Geom(R, 3, 3);
  float* m = R.el;
  // This is Rz(alpha) Rx(beta) Rz(gamma), written row by row. Beta alone decides the last entry,
  // the share of the vertical axis that stays vertical.
  if (up_axis == Z) {
    const float r[9] = {d, e, sb * sa, f, g, -sb * ca, sg * sb, cg * sb, cb};
    std::copy(r, r + 9, m);
  } else {
    // This is Ry(gamma) Rx(beta) Ry(alpha): the vertical axis is now the middle one, so cos(beta)
    // moves to the centre, and alpha and gamma change order compared with the Z-up product.
    const float r[9] = {d, sg * sb, f, sb * sa, cb, -sb * ca, e, cg * sb, g};
    std::copy(r, r + 9, m);
  }
}

// Bends the forearm points at the elbow and then swings them with the upper arm. The order
// matters: the elbow's place is known as -La on the vertical axis while the humerus still hangs
// straight, so the bend has to come before R.
void VEArm::ElbowTransform(float_Matrix& F, const float_Matrix& farm, float delta) {
  // rows turned about the elbow by E(delta) (as row vectors), then by R with the shoulder
  const float c = std::cos(delta), s = std::sin(delta);
  const bool zup = up_axis == Z;
  const float La = alens.La;
  Geom(F, 3, Rows(farm));
  for (int i = 0; i < Rows(farm); ++i) {
    const float* p = Row(farm, i);
    float x = p[0], y = p[1], z = p[2];
    // Moves the elbow to the origin so that the turn leaves it in place; the opposite shift
    // follows after the turn.
    if (zup) z += La; else y += La;   // minus Te
    float ny, nz;
    // The sign of the sine differs because y and z trade places between the two frames. With Z up,
    // La = 0.32 and a right-angle bend, the point (0, 0.015, -0.37) is first (0, 0.015, -0.05),
    // turns to (0, 0.05, 0.015) and ends at (0, 0.05, -0.305). With Y up the same point ends with
    // its last two coordinates exchanged.
    if (zup) { ny = y * c - z * s; nz = y * s + z * c; }
    else { ny = y * c + z * s; nz = -y * s + z * c; }
    if (zup) nz -= La; else ny -= La;  // plus Te
    float* d = Row(F, i);
    d[0] = x; d[1] = ny; d[2] = nz;
  }
  TurnRows(F, F, R.el);
}

// Finds where a muscle from a to c touches the segment from pp1 to pp2 if it has to bend over it.
// It first decides by side whether there is a bend, then finds the point on the line that makes
// the two straight pieces shortest, and finally keeps that point within the segment. On a false
// result p3 is left unset.
bool ve_arm::Bend(bool left, V3& p3, const V3& a, const V3& c, const V3& pp1, const V3& pp2) {
  // A left arm is a mirror image, which reverses the sense of the cross product below. Turning the
  // line's direction round for it makes the side test come out as on a right arm.
  V3 v = left ? pp1 - pp2 : pp2 - pp1;
  const float vm = v.Mag();
  if (!(vm > 0.0f)) return false;   // a bending line of no length: no bend
  v = v * (1.0f / vm);
  // The point of the line nearest to the shoulder, which serves as the zero mark for positions
  // along v.
  const V3 o = pp1 - v * pp1.Dot(v);
  const V3 pa = pp1 - a;
  // The part of the way from a to the line that is perpendicular to it. Its cross product with v
  // gives n, the normal of the plane through a and the line.
  const V3 w = pa - v * pa.Dot(v);
  const V3 n = v.Cross(w);
  // The sign tells on which side of that plane c lies. On the side n points to, the muscle has to
  // go over the line; on the other side, or exactly in the plane, it runs straight.
  if (!((c - o).Dot(n) > 0.0f)) return false;
  const V3 A = a - o, C = c - o;
  const double pA = A.Dot(v), pC = C.Dot(v), ra = A.SqMag(), rc = C.SqMag();
  // For a point t along the line, the shortest path meets (t - pA)^2 * hC = (t - pC)^2 * hA, where
  // hA = ra - pA^2 and hC = rc - pC^2 are the squared distances of the ends from the line. Sorted
  // by powers of t, this is the quadratic with G = hC - hA, F as here, and the constant term that
  // appears in disc.
  const double F = 2.0 * (pC * pA * (pC - pA) + pC * ra - pA * rc);
  const double G = pA * pA + rc - ra - pC * pC;
  const double disc = F * F - 4.0 * G * (pA * rc * pA - pC * ra * pC);
  // mended: no real wrapping point (a negative discriminant) or no quadratic (G = 0) gave NaN
  // lengths: both count as no bend
  if (!(disc >= 0.0) || std::fabs(G) < 1e-12) return false;
  const double H = std::sqrt(disc);
  // Take ends at distances 1 and 2 from the line, with pA = 0 and pC = 3: ra = 1, rc = 13, F = 6,
  // G = 3, disc = 144 and H = 12, so the roots are 1 and -3.
  const double t1 = (H - F) / (2.0 * G), t2 = (-F - H) / (2.0 * G);
  auto path = [&](double t) {
    const V3 q = v * (float)t;
    return (A - q).Mag() + (C - q).Mag();
  };
  // Squaring the condition brought in a second root that is no minimum, so both are tried. In the
  // example the path is about 4.24 long at t = 1 and 9.49 at t = -3, and 1 is taken.
  double t = path(t1) < path(t2) ? t1 : t2;
  const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
  int k = 2;
  if (ax > ay && az < ax) k = 0;
  else if (ax < ay && az < ay) k = 1;
  auto comp = [k](const V3& q) { return k == 0 ? q.x : (k == 1 ? q.y : q.z); };
  // Both end points lie on the line through o, so pp1 - o and pp2 - o are multiples of v, and the
  // ratio of a single coordinate gives their positions along it.
  const double w1 = comp(pp1 - o) / comp(v), w2 = comp(pp2 - o) / comp(v);
  // The line is treated as endless until here. Clamping holds the contact point between the two
  // ends, sorted by min and max because v may run either way.
  t = std::clamp(t, std::min(w1, w2), std::max(w1, w2));
  p3 = o + v * (float)t;
  return true;
}

// The script-level form of Bend: it supplies the arm's side and converts the vectors. p3 is
// written when there is a bend and keeps its old value otherwise.
bool VEArm::Bender(taVector3f& p3, const taVector3f& a, const taVector3f& c, const taVector3f& pp1,
                   const taVector3f& pp2) {
  V3 w;
  if (!Bend(arm_side == LEFT_ARM, w, V3(a), V3(c), V3(pp1), V3(pp2))) return false;
  w.To(p3);
  return true;
}

// Works out the muscle lengths of a pose by geometry, without moving a body. It does overwrite R
// and the two scratch matrices, which afterwards hold the pose asked for rather than the arm's
// present one.
bool VEArm::AngToLengths(float_Matrix& out, float alpha, float beta, float gamma, float delta) {
  Vec(out, n_musc);
  if (!CheckArm(false)) return false;
  ComputeRMatrix(alpha, beta, gamma);
  // The humerus points turn with the shoulder and the forearm points with shoulder and elbow; the
  // points in ShouldIP belong to the torso and stay where they are.
  TurnRows(scratch_a_, ArmIP, R.el);
  ElbowTransform(scratch_f_, FarmIP, delta);
  const int J = MuscJ();
  const bool left = arm_side == LEFT_ARM;
  V3 p3;
  for (int i = 0; i < J; ++i) {
    const V3 a = RowVec(ShouldIP, i), c = RowVec(scratch_a_, i);
    // A bent muscle is two straight pieces meeting at p3, so its length is their sum; otherwise it
    // is the direct distance.
    if (!NonWrapping(i) && Bend(left, p3, a, c, RowVec(p1, i), RowVec(p2, i))) out.el[i] = p3.Dist(c) + a.Dist(p3);
    else out.el[i] = a.Dist(c);
  }
  // The last three muscles end on the forearm and run straight. This one comes from the torso,
  // using the last row of ShouldIP; the next two come from the last two rows of ArmIP. In the new
  // geometry J is 9 and they are muscles 9, 10 and 11.
  out.el[J] = RowVec(ShouldIP, J).Dist(RowVec(scratch_f_, 0));
  out.el[J + 1] = RowVec(scratch_a_, J).Dist(RowVec(scratch_f_, 1));
  out.el[J + 2] = RowVec(scratch_a_, J + 1).Dist(RowVec(scratch_f_, 2));
  return true;
}

// ---------------------------------------------------------------- readers

void VEArm::Lengths(float_Matrix& len) {
  // The result is sized by n_musc, while the loop also stops at the number of muscle objects, so
  // an arm that is not yet configured is not read out of bounds.
  Vec(len, n_musc);
  for (int i = 0; i < n_musc && i < muscles.size; ++i) len.el[i] = muscles.FastEl(i)->Length();
}

// Maps the range to 0 at min_lens and 1 at max_lens. For a range of 0.08 to 0.175, a length of
// 0.155 gives 0.075 / 0.095, about 0.79. The result is not clamped, so a muscle stretched past its
// range reads above 1.
void VEArm::NormLengths(float_Matrix& len_nrm, const float_Matrix& len) {
  Vec(len_nrm, n_musc);
  for (int i = 0; i < n_musc; ++i)
    len_nrm.el[i] = (len.SafeElAsFloat_Flat(i) - min_lens.SafeElAsFloat_Flat(i)) * spans.SafeElAsFloat_Flat(i);
}

// Speeds come from the muscle objects themselves, with the same double bound as in Lengths.
void VEArm::Vels(float_Matrix& vel) {
  Vec(vel, n_musc);
  for (int i = 0; i < n_musc && i < muscles.size; ++i) vel.el[i] = muscles.FastEl(i)->Speed();
}

// Squeezes speeds of either sign into 0 to 1, with rest in the middle at 0.5. With a gain of 100 a
// speed of 0.01 gives 1 / (1 + e^-1), about 0.73; a larger gain saturates sooner.
void VEArm::NormVels(float_Matrix& vel_nrm, const float_Matrix& vel) {
  Vec(vel_nrm, n_musc);
  for (int i = 0; i < n_musc; ++i)
    vel_nrm.el[i] = taMath_float::logistic(vel.SafeElAsFloat_Flat(i), gains.musc_vel_norm, 0.0f);
}

// Without a hand body hpos is left as the caller passed it, so callers should give it a value
// first. HandPosRel behaves in the same way.
void VEArm::HandPos(taVector3f& hpos) {
  if (VEBody* h = ArmBody(HAND)) hpos.Set(h->cur_pos.x, h->cur_pos.y, h->cur_pos.z);
}

void VEArm::HandPosRel(taVector3f& hpos) {
  if (VEBody* h = ArmBody(HAND)) (V3(h->cur_pos) - V3(should_loc)).To(hpos);
}

// Scales by the arm's full length, which must be above zero. For x and y, -0.95 L to 0.95 L
// becomes 0 to 1 with the shoulder at 0.5; for z, -0.1 L to 0.9 L becomes 0 to 1 with the shoulder
// at 0.1. Positions outside these spans give values outside 0 to 1.
void VEArm::HandPosNorm(taVector3f& hpos_nrm, const taVector3f& hpos) {
  const float L = alens.Ltot;
  hpos_nrm.x = hpos.x / (1.9f * L) + 0.5f;
  hpos_nrm.y = hpos.y / (1.9f * L) + 0.5f;
  hpos_nrm.z = hpos.z / L + 0.1f;
}

// ---------------------------------------------------------------- state

void VEArm::Init() { inherited::Init(); }

// the world initialises every object's bodies, then every object's joints: the arm's state
// follows once its joints are made, from the bodies' initial places
void VEArm::HangingElbowAxes(VEJoint* el) const {
  // The hinge runs along x and the second axis points down the arm. The two cases are the same
  // directions seen in the two frames: ct turns (-1, 0, 0) into (1, 0, 0) and (0, 0, -1) into (0,
  // -1, 0). They hold for an unturned humerus; callers turn them when it is not.
  if (up_axis == Z) { el->axis.Set(-1.0f, 0.0f, 0.0f); el->axis2.Set(0.0f, 0.0f, -1.0f); }
  else { el->axis.Set(1.0f, 0.0f, 0.0f); el->axis2.Set(0.0f, -1.0f, 0.0f); }
}

// Prepares the elbow for the bodies' initial places, lets the base class make the joints, sets the
// elbow's zero angle, and then resets insertion points and state. An arm with too few bodies or
// joints skips the elbow work and goes through the rest.
void VEArm::Init_Joints() {
  // the bodies go back to their initial places. The elbow's hinge is fixed in the humerus:
  // its axis and anchor are the straight hanging arm's, turned by the humerus's initial
  // rotation (none after a configuration; a pose made initial with CurToInit has one). A
  // pose set since (SetPose, MoveToTarget) turned the axis for the moved bodies only: a hinge
  // made with it on the hanging arm bent the arm the wrong way, and one made on a pose made
  // initial kept the hanging anchor, off the elbow
  VEBody* hum = nullptr;
  VEBody* uln = nullptr;
  VEJoint* el = nullptr;
  if (bodies.size >= N_ARM_BODIES && joints.size >= N_ARM_JOINTS) {
    hum = bodies.FastEl(HUMERUS);
    uln = bodies.FastEl(ULNA);
    el = joints.FastEl(ELBOW);
    // Starting afresh from the hanging axes and anchor on each call keeps the turns below from
    // piling up over repeated initialisations.
    HangingElbowAxes(el);
    const float off = -(alens.humerus_mid + alens.elbow_gap_mid);
    el->anchor = up_axis == Z ? taVector3f(0.0f, 0.0f, off) : taVector3f(0.0f, off, 0.0f);
    const taQuaternion& q = hum->init_quat;
    q.RotateVec(el->axis);
    q.RotateVec(el->axis2);
    q.RotateVec(el->anchor);
  }
  // Has to come after the axis and anchor are set, since the joint is made from them, and before
  // the block below, which needs its joint_id.
  inherited::Init_Joints();
  // ODE measures a hinge's angle from the bodies' turn when its axis is set: set on the
  // straight arm (the ulna turned as the humerus), a bent initial elbow reads its bend, not 0
  VEWorld* w = GetWorld();
  // joint_id is empty when there was no physics to make the joint in, and a user may have changed
  // the joint's type; in both cases there is no hinge angle to set.
  if (el && w && el->joint_id && el->joint_type == VEJoint::HINGE && hum->body_id && uln->body_id) {
    const taQuaternion keep = uln->cur_quat;
    // A brief swap: the ulna is given the humerus's rotation, the axis is set while the two agree,
    // and the real rotation is put back and sent to ODE again. Leaving out the second
    // CurToODE_Rotation would keep the elbow straight in the physics.
    uln->cur_quat = hum->cur_quat;
    uln->CurToODE_Rotation();
    w->SetHingeAxis(el->joint_id, el->axis.x, el->axis.y, el->axis.z);
    uln->cur_quat = keep;
    uln->CurToODE_Rotation();
  }
  // the insertion points go back with the bodies: left where the last reach ended, the
  // muscles sensed and pulled at those points until the first step had moved them
  UpdateIPs();
  // Last, because it reads the hand's place from the bodies and should see the finished arm.
  InitState();
}

// Returns the arm to the state before a reach without touching bodies, joints or geometry. The
// world's step is copied again here in case it was edited since the arm was configured.
void VEArm::InitState() {
  if (VEWorld* w = GetWorld()) world_step = w->stepsize;
  arm_time = 0.0f;
  // Gains that were changed during earlier reaches are lost here; code that wants to keep them
  // across an initialisation has to store them itself and set them again.
  SetAllMuscGains(1.0f);
  for (int i = 0; i < muscles.size; ++i) muscles.FastEl(i)->InitBuffs();
  HandPosRel(hand_pos_rel);
  HandPosNorm(hand_pos_norm, hand_pos_rel);
  // The previous position is made equal to the current one, so that the first step's difference
  // does not show a jump from wherever the last reach ended.
  hand_pos_prv = hand_pos_rel;
  hand_pos_norm_prv = hand_pos_norm;
  InitState_Base();
  InitState_Stim();
  InitState_IOErr();
}

// Sizes the sensed lengths and speeds by n_musc, so it must run again whenever the geometry
// changes between 11 and 12 muscles.
void VEArm::InitState_Base() {
  Vec(lens, n_musc);
  Vec(vels, n_musc);
  Vec(lens_norm, n_musc);
  Vec(vels_norm, n_musc);
  lens_mag = vels_mag = 0.0f;
}

void VEArm::InitState_Hand() {
  // Clears just the scalar hand values; the hand's positions are not zeroed, because InitState
  // takes them from the body.
  targ_rel_d = hand_vel_mag = hand_vra = hand_pos_err_mag = 0.0f;
}

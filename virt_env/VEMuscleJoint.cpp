/*
 * Drives a joint with opposed pairs of lambda muscles, one pair per axis. Init starts the muscles
 * from the stops' default angle and the joint's present angle, and the two target setters move
 * their desired lengths. The loop closes in CurFromODE: the angles read back from the physics
 * engine go to the muscles, and their torques are applied to the joint for the engine to use. The
 * muscles work on normalized angles, so the stops have to be sensible before any of this runs.
 */
#include "VEMuscleJoint.h"
#include "VEWorld.h"
#include "taMisc.h"

#include <algorithm>

TA_TYPE_REG(VEMuscleJoint, VEJoint,
            "Lambda-model arm joint: muscle forces are updated at every time step from the values read back from the physics engine, and applied as joint torques",
            "CAT_VirtEnv") {
  const char* axes2 = "READ_ONLY SHOW CONDSHOW_ON_joint_type:UNIVERSAL,HINGE2";
  reg.Member(&VEMuscleJoint::flexor, "flexor", "TREE_SHOW", "flexor muscle of the first axis");
  reg.Member(&VEMuscleJoint::extensor, "extensor", "TREE_SHOW", "extensor muscle of the first axis");
  reg.Member(&VEMuscleJoint::flexor2, "flexor2", "TREE_SHOW", "flexor muscle of the second axis");
  reg.Member(&VEMuscleJoint::extensor2, "extensor2", "TREE_SHOW", "extensor muscle of the second axis");
  reg.Member(&VEMuscleJoint::targ_norm_angle, "targ_norm_angle", "READ_ONLY SHOW",
             "current target normalized angle (0 = lo stop, 1 = hi stop)");
  reg.Member(&VEMuscleJoint::targ_angle, "targ_angle", "READ_ONLY SHOW", "current target raw angle");
  reg.Member(&VEMuscleJoint::targ_norm_angle2, "targ_norm_angle2", axes2, "current target normalized angle of the second axis");
  reg.Member(&VEMuscleJoint::targ_angle2, "targ_angle2", axes2, "current target raw angle of the second axis");
  reg.Member(&VEMuscleJoint::co_contract_pct, "co_contract_pct", "READ_ONLY SHOW", "current co-contraction fraction");
  reg.Method(&VEMuscleJoint::Init, "Init", "BUTTON CAT_ODE",
             "re-initialize this object -- sets all the object current information to the init_ settings, and initializes the physics engine -- only works if the VEWorld has been initialized already");
  reg.Method(&VEMuscleJoint::CurFromODE, "CurFromODE", "CAT_ODE", "get the current values from ODE after computing, and apply the muscle torques",
             {"updt_disp"}, {"false"});
  reg.Method(&VEMuscleJoint::SetTargAngle, "SetTargAngle", "BUTTON CAT_Force",
             "set the target angle (raw, between the stops) and the co-contraction -- a co_contract of at least about 0.2, and better 0.5, is needed to prevent large oscillations",
             {"trg_angle", "co_contract", "trg_angle2"}, {"0.0"});
  reg.Method(&VEMuscleJoint::SetTargNormAngle, "SetTargNormAngle", "BUTTON CAT_Force",
             "set the target normalized angle (0 = lo stop, 1 = hi stop) and the co-contraction -- a co_contract of at least about 0.2, and better 0.5, is needed to prevent large oscillations",
             {"trg_norm_angle", "co_contract", "trg_norm_angle2"}, {"0.0"});
}

void VEMuscleJoint::Initialize() {
  joint_type = HINGE;
  SetJointFlag(FEEDBACK);
  flexor.muscle_type = VELambdaMuscle::FLEXOR;
  flexor2.muscle_type = VELambdaMuscle::FLEXOR;
  extensor.muscle_type = VELambdaMuscle::EXTENSOR;
  extensor2.muscle_type = VELambdaMuscle::EXTENSOR;
  // Opposite signs make the pair work against each other: with equal forces the two torques
  // cancel. The default 0.04 becomes -0.04.
  extensor.moment_arm = -extensor.moment_arm;
  extensor2.moment_arm = -extensor2.moment_arm;
  targ_norm_angle = targ_angle = targ_norm_angle2 = targ_angle2 = 0.0f;
  co_contract_pct = 0.5f;
  stops.stops_on = true;
  // CurFromODE passes the pair's co-contraction torque through the motor.
  motor.motor_on = true;
}

// Restores the settings the muscles depend on after an edit. The joint type is settled first,
// because whether the second axis has its stops and motor on follows from it.
void VEMuscleJoint::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (joint_type == NO_JOINT || joint_type == BALL) {
    taMisc::Warning("cannot use BALL or NO_JOINT joint_types for muscle joint -- setting to HINGE");
    joint_type = HINGE;
  }
  SetJointFlag(FEEDBACK);
  stops2.stops_on = HasTwoAxes();
  motor2.motor_on = HasTwoAxes();
}

void VEMuscleJoint::Init() {
  inherited::Init();
  // mended: VEJoint::Init zeroes pos; the muscles start at the angle ODE reports
  if (joint_id) VEJoint::CurFromODE(false);
  VEWorld* w = GetWorld();
  // The muscles divide by the step, so without a world or a positive step size they get 5 ms.
  const float dt = (w && w->stepsize > 0.0f) ? w->stepsize : 0.005f;
  targ_angle = stops.def;
  // With stops at -1 and 1 and a default of 0 this is (0 + 1) * 0.5 = 0.5.
  targ_norm_angle = (stops.def - stops.lo) * stops.Scale();
  pos_norm = (pos - stops.lo) * stops.Scale();
  // The default angle serves as the resting angle and the present one as the start, so a joint
  // that begins off its default is pulled back toward it. The co-contraction set last is kept,
  // whereas an earlier target is replaced by the default.
  extensor.Init(dt, targ_norm_angle, pos_norm, co_contract_pct);
  flexor.Init(dt, targ_norm_angle, pos_norm, co_contract_pct);
  if (HasTwoAxes()) {
    targ_angle2 = stops2.def;
    targ_norm_angle2 = (stops2.def - stops2.lo) * stops2.Scale();
    pos2_norm = (pos2 - stops2.lo) * stops2.Scale();
    extensor2.Init(dt, targ_norm_angle2, pos2_norm, co_contract_pct);
    flexor2.Init(dt, targ_norm_angle2, pos2_norm, co_contract_pct);
  }
}

void VEMuscleJoint::CurFromODE(bool updt_disp) {
  // Has to come first: the muscles below must see this step's angles. Each muscle's Compute_Force
  // then runs once per call, which its delay and filter count on, so this method belongs once in
  // each world step.
  inherited::CurFromODE(updt_disp);
  flexor.Compute_Force(pos_norm);
  extensor.Compute_Force(pos_norm);
  const float t1 = flexor.torque + extensor.torque;
  // The extensor's torque is normally negative, so the smaller magnitude is the part the two
  // muscles spend against each other. A flexor torque of 3 and an extensor torque of -2 give a net
  // torque of 1 and a shared part of 2.
  const float s1 = std::min(flexor.torque, -extensor.torque);   // the co-contraction torque
  float t2 = 0.0f, s2 = 0.0f;
  if (HasTwoAxes()) {
    flexor2.Compute_Force(pos2_norm);
    extensor2.Compute_Force(pos2_norm);
    t2 = flexor2.torque + extensor2.torque;
    s2 = std::min(flexor2.torque, -extensor2.torque);
  }
  // The net torque moves the joint; the shared part, lost in that sum, reaches it separately
  // through the motor call. On a joint with one axis the second values stay 0.
  ApplyForce(t1, t2);
  ApplyMotor(0.0f, s1, 0.0f, s2);
}

// Both muscles get the same angle and each converts it to its own length: 0.75 becomes a length
// fraction of 0.25 for the flexor and 0.75 for the extensor. The target is stored as given,
// without clamping; only the muscles' lengths are limited. The second target is ignored on a joint
// with one axis.
void VEMuscleJoint::SetTargNormAngle(float trg_norm_angle, float co_contract, float trg_norm_angle2) {
  co_contract_pct = co_contract;
  targ_norm_angle = trg_norm_angle;
  targ_angle = stops.lo + stops.Range() * trg_norm_angle;
  flexor.SetTargAngle(targ_norm_angle, co_contract_pct);
  extensor.SetTargAngle(targ_norm_angle, co_contract_pct);
  if (HasTwoAxes()) {
    targ_norm_angle2 = trg_norm_angle2;
    targ_angle2 = stops2.lo + stops2.Range() * trg_norm_angle2;
    flexor2.SetTargAngle(targ_norm_angle2, co_contract_pct);
    extensor2.SetTargAngle(targ_norm_angle2, co_contract_pct);
  }
}

// Mirrors SetTargNormAngle from the raw side: with stops at -1 and 1, a raw angle of 0.5 becomes
// (0.5 + 1) * 0.5 = 0.75. Nothing moves here; the next CurFromODE computes torques with the new
// lengths.
void VEMuscleJoint::SetTargAngle(float trg_angle, float co_contract, float trg_angle2) {
  co_contract_pct = co_contract;
  targ_angle = trg_angle;
  targ_norm_angle = (trg_angle - stops.lo) * stops.Scale();
  flexor.SetTargAngle(targ_norm_angle, co_contract_pct);
  extensor.SetTargAngle(targ_norm_angle, co_contract_pct);
  if (HasTwoAxes()) {
    targ_angle2 = trg_angle2;
    targ_norm_angle2 = (trg_angle2 - stops2.lo) * stops2.Scale();
    flexor2.SetTargAngle(targ_norm_angle2, co_contract_pct);
    extensor2.SetTargAngle(targ_norm_angle2, co_contract_pct);
  }
}

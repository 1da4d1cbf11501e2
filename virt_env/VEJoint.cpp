/*
 * Binds joints to ODE: registers the joint types for the editor, makes the ODE joint, hands it
 * anchor, axes, stops and motors, and reads state back after a step. Init makes the joint through
 * CreateODE and normally calls AttachJoint, which runs the other Init_ methods. After that,
 * CurFromODE refreshes pos and vel, and a running servo turns the new pos into the next motor
 * velocity. The handle joint_id is the shared state: while it is null, nothing is sent to ODE.
 * Methods therefore test the handle itself, not the result of CreateODE.
 */
#include "VEJoint.h"
#include "VEJoint_Group.h"
#include "VEWorld.h"
#include "taMath_float.h"
#include "VEShapeOps.h"
#include "SmartRefReg.h"

#include <ode/ode.h>

#include <cmath>
#include <cstring>

TA_SMARTREF_REG(VEJointRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(VEJointStops, taOBase, "virtual env joint stop parameters", "INLINE CAT_VirtEnv") {
  reg.Member(&VEJointStops::stops_on, "stops_on", "", "turn on stops -- otherwise not used");
  reg.Member(&VEJointStops::lo, "lo", "CONDSHOW_ON_stops_on", "stop for low angle or position value of joint");
  reg.Member(&VEJointStops::hi, "hi", "CONDSHOW_ON_stops_on", "stop for high angle or position value of joint");
  reg.Member(&VEJointStops::def, "def", "CONDSHOW_ON_stops_on", "default angle or position value of joint -- where it likes to be");
  reg.Member(&VEJointStops::bounce, "bounce", "CONDSHOW_ON_stops_on", "how bouncy is the joint (0 = no bounce, 1 = maximum bounce)");
  reg.Member(&VEJointStops::def_force, "def_force", "CONDSHOW_ON_stops_on",
             "force to drive the joint back to its default position -- a spring added by ApplyForce");
  reg.Method(&VEJointStops::Range, "Range", "", "hi - lo");
  reg.Method(&VEJointStops::Scale, "Scale", "", "1 / range, or 0 for an empty range");
  // Scale gives 0 for an empty range, so this returns 0 there instead of dividing by zero. With lo
  // = -1 and hi = 3 the scale is 0.25: Normalize(0) gives 0.25, and Project(0.25) leads back to 0.
  // Values beyond the stops are not clamped.
  reg.Method(&VEJointStops::Normalize, "Normalize", "", "normalize given value to 0-1 range", {"val"});
  reg.Method(&VEJointStops::Project, "Project", "", "project a normalized value into the current lo-hi range", {"val"});
}

TA_TYPE_REG(VEJointMotor, taOBase,
            "virtual env joint motor parameters, including servo system -- drives joint into specified position -- forces computed and applied during the CurFromODE call, using the motor system (be sure to set f_max!)",
            "INLINE CAT_VirtEnv") {
  reg.Member(&VEJointMotor::motor_on, "motor_on", "", "turn on motor mechanism");
  reg.Member(&VEJointMotor::vel, "vel", "CONDSHOW_ON_motor_on",
             "target joint velocity to achieve (angular or linear) -- 0 gives a resistive damping force");
  reg.Member(&VEJointMotor::f_max, "f_max", "CONDSHOW_ON_motor_on", "maximum force or torque used to reach the velocity");
  reg.Member(&VEJointMotor::servo_on, "servo_on", "CONDSHOW_ON_motor_on", "turn on the servo");
  reg.Member(&VEJointMotor::trg_pos, "trg_pos", "CONDSHOW_ON_servo_on", "servo target position -- stay about .02 away from the stops");
  // The product is a velocity, so gain acts as a rate: the larger it is, the faster the remaining
  // distance closes, within what f_max can deliver.
  reg.Member(&VEJointMotor::gain, "gain", "CONDSHOW_ON_servo_on",
             "servo gain: the velocity set on each step is gain * (trg_pos - pos) -- 20 or 50 have worked in models");
}

TA_TYPE_REG(ODEJointParams, ODEIntParams, "ODE integration parameters for joints", "INLINE CAT_VirtEnv") {
  reg.Member(&ODEJointParams::no_stop_cfm, "no_stop_cfm", "DEF_1e-05", "constraint force mixing parameter when not at a stop");
  reg.Member(&ODEJointParams::fudge, "fudge", "DEF_1",
             "fudge factor for reducing force when a motor is present -- reduce this value if the joint jumps");
}

TA_TYPE_REG(VEJoint, taNBase, "a virtual environment joint, which connects two bodies", "STEM_BASE CAT_VirtEnv EXT_vejnt") {
  reg.Enum<VEJoint::JointFlags>("JointFlags", {
      {"JF_NONE", 0, "no flags", "NO_BIT"},
      {"OFF", 0x0001, "joint is not functional and turned off"},
      {"FEEDBACK", 0x0002, "collect feedback information about the joint (forces, torques, positions and velocities are read back only with this flag)"},
      {"USE_ODE_PARAMS", 0x0004, "use special ODE parameters for this joint (else the world's settings apply)"},
      {"NO_INIT_ATTACH", 0x0008, "do not attach the joint during Init -- call AttachJoint later, which uses the bodies' positions at that time"},
  }, "BITS");
  reg.Enum<VEJoint::JointType>("JointType", {
      {"NO_JOINT", 0, "no joint type set"},
      {"BALL", 1, "ball joint: no constraint on relative orientation"},
      {"HINGE", 2, "hinge joint: bends about one axis"},
      {"SLIDER", 3, "slider joint: moves along one axis"},
      {"UNIVERSAL", 5, "universal joint: hinged in two axes; like a ball joint but transmits torque"},
      {"HINGE2", 6, "two hinges: the first like a suspension with a soft constraint, the second usable for a rotating wheel"},
      {"FIXED", 7, "fixed (use is discouraged: redefine the body shape instead)"},
  });
  // This condition repeats what HasTwoAxes tests, and the probe members below spell it out again.
  // A new joint type with two axes has to be added in all of these places, or its second-axis
  // fields stay hidden.
  const char* axes2 = "CONDSHOW_ON_joint_type:UNIVERSAL,HINGE2";
  reg.Member(&VEJoint::desc, "desc", "EDIT_DIALOG", "description of this object");
  // The handle stands for one ODE object that this joint destroys. A saved handle would be
  // meaningless in a later run, and a copied one would have two joints destroying the same object.
  reg.Member(&VEJoint::joint_id, "joint_id", "READ_ONLY HIDDEN NO_SAVE NO_COPY", "id of the ODE joint");
  reg.Member(&VEJoint::flags, "flags", "", "joint flags");
  reg.Member(&VEJoint::body1, "body1", "SCOPE_VEWorld", "first body in the joint");
  reg.Member(&VEJoint::body2, "body2", "SCOPE_VEWorld", "second body in the joint");
  reg.Member(&VEJoint::joint_type, "joint_type", "", "type of joint");
  reg.Member(&VEJoint::anchor, "anchor", "",
             "anchor location for the joint, relative to body1 (body1's current position is added when the joint is attached)");
  reg.Member(&VEJoint::axis, "axis", "CONDSHOW_OFF_joint_type:BALL", "axis orientation vector");
  reg.Member(&VEJoint::axis2, "axis2", axes2,
             "second axis for universal and hinge-2 joints -- for a universal joint using x and y, the first axis should be (1,0,0) and the second (0,1,0)");
  reg.Member(&VEJoint::vis_size, "vis_size", "", "visual size of the joint in the viewer (length of the axis rod); no effect on the physics");
  reg.Member(&VEJoint::stops, "stops", "", "stop parameters of the first axis");
  reg.Member(&VEJoint::stops2, "stops2", axes2, "stop parameters of the second axis");
  reg.Member(&VEJoint::motor, "motor", "", "motor parameters of the first axis");
  reg.Member(&VEJoint::motor2, "motor2", axes2, "motor parameters of the second axis");
  reg.Member(&VEJoint::ode_params, "ode_params", "CONDSHOW_ON_flags:USE_ODE_PARAMS", "ODE parameters for this joint");
  reg.Member(&VEJoint::suspension, "suspension", "CONDSHOW_ON_joint_type:HINGE2", "erp and cfm of the hinge-2 suspension");
  const char* probe = "READ_ONLY SHOW";
  reg.Member(&VEJoint::pos, "pos", probe, "probed position value of the first axis (angle or distance)");
  reg.Member(&VEJoint::pos_norm, "pos_norm", probe, "pos normalized to the stops (0 = lo stop, 1 = hi stop)");
  reg.Member(&VEJoint::vel, "vel", probe, "probed velocity of the first axis");
  reg.Member(&VEJoint::pos2, "pos2", "READ_ONLY SHOW CONDSHOW_ON_joint_type:UNIVERSAL,HINGE2", "probed position of the second axis");
  reg.Member(&VEJoint::pos2_norm, "pos2_norm", "READ_ONLY SHOW CONDSHOW_ON_joint_type:UNIVERSAL,HINGE2", "pos2 normalized to stops2");
  reg.Member(&VEJoint::vel2, "vel2", "READ_ONLY SHOW CONDSHOW_ON_joint_type:UNIVERSAL,HINGE2", "probed velocity of the second axis");
  reg.Member(&VEJoint::cur_force1, "cur_force1", probe, "force that the joint applies to body 1");
  reg.Member(&VEJoint::cur_torque1, "cur_torque1", probe, "torque that the joint applies to body 1");
  reg.Member(&VEJoint::cur_force2, "cur_force2", "READ_ONLY SHOW CONDSHOW_ON_joint_type:UNIVERSAL,HINGE2", "force that the joint applies to body 2");
  reg.Member(&VEJoint::cur_torque2, "cur_torque2", "READ_ONLY SHOW CONDSHOW_ON_joint_type:UNIVERSAL,HINGE2", "torque that the joint applies to body 2");

  reg.Method(&VEJoint::SetJointFlag, "SetJointFlag", "", "set joint flag state on", {"flg"});
  reg.Method(&VEJoint::ClearJointFlag, "ClearJointFlag", "", "clear joint flag state", {"flg"});
  reg.Method(&VEJoint::HasJointFlag, "HasJointFlag", "", "check if joint flag is set", {"flg"});
  reg.Method(&VEJoint::SetJointFlagState, "SetJointFlagState", "", "set joint flag state according to on bool", {"flg", "on"});
  reg.Method(&VEJoint::HasTwoAxes, "HasTwoAxes", "", "true for joints with two axes (universal, hinge-2)");
  reg.Method(&VEJoint::IsCurType, "IsCurType", "CAT_ODE", "the ODE joint is of the current joint_type");
  reg.Method(&VEJoint::GetWorld, "GetWorld", "CAT_ODE", "get world object (parent of this guy)");
  reg.Method(&VEJoint::CreateODE, "CreateODE", "CAT_ODE", "create the joint in ODE (if not already created) -- false if unable");
  reg.Method(&VEJoint::DestroyODE, "DestroyODE", "CAT_ODE", "destroy the joint in ODE (if created)");
  reg.Method(&VEJoint::Init, "Init", "BUTTON CAT_ODE", "initialize the joint: make, attach and configure it in ODE");
  reg.Method(&VEJoint::AttachJoint, "AttachJoint", "BUTTON CAT_ODE",
             "attach the joint to its bodies at their present positions, and configure anchor, stops, motors and parameters");
  reg.Method(&VEJoint::SetValsToODE, "SetValsToODE", "CAT_Obsolete", "obsolete: calls Init");
  reg.Method(&VEJoint::CurFromODE, "CurFromODE", "CAT_ODE", "get the current values from ODE after computing", {"updt_disp"}, {"false"});
  reg.Method(&VEJoint::ApplyForce, "ApplyForce", "BUTTON CAT_Force",
             "apply a force or torque to the joint, for the next time step only", {"force1", "force2"}, {"0"});
  // The defaults belong to the last parameters, as in the C++ declaration: vel1 and f_max1 must be
  // given, while vel2 and f_max2 fall back to 0.
  reg.Method(&VEJoint::ApplyMotor, "ApplyMotor", "BUTTON CAT_Force",
             "motor target velocities and maximum forces, kept until changed -- an f_max of 0 turns a motor off; turns servos off",
             {"vel1", "f_max1", "vel2", "f_max2"}, {"0", "0"});
  reg.Method(&VEJoint::ApplyServo, "ApplyServo", "BUTTON CAT_Force",
             "turn the servo on with these target positions -- it acts when the world steps", {"trg_pos1", "trg_pos2"}, {"0"});
  reg.Method(&VEJoint::ApplyServoNorm, "ApplyServoNorm", "BUTTON CAT_Force",
             "ApplyServo with targets as 0-1 positions between the stops, kept at least stop_buffer inside them",
             {"trg_norm_pos1", "trg_norm_pos2", "stop_buffer"}, {"0", "0.02"});
  reg.Method(&VEJoint::Init_Anchor, "Init_Anchor", "EXPERT CAT_ODE", "set the anchor and axes in ODE");
  reg.Method(&VEJoint::Init_Stops, "Init_Stops", "EXPERT CAT_ODE", "set the stops in ODE");
  reg.Method(&VEJoint::Init_Motor, "Init_Motor", "EXPERT CAT_ODE", "set the motors in ODE");
  reg.Method(&VEJoint::Init_ODEParams, "Init_ODEParams", "EXPERT CAT_ODE", "set the joint's own ODE parameters");
}

namespace {
inline dJointID JID(void* p) { return static_cast<dJointID>(p); }
inline dBodyID BID(void* p) { return static_cast<dBodyID>(p); }
inline bool Fin(float v) { return std::isfinite(v); }
inline bool Fin3(const taVector3f& v) { return Fin(v.x) && Fin(v.y) && Fin(v.z); }
// The squared length must exceed 1e-12, so a vector shorter than about 1e-6 counts as zero.
// Finiteness is tested first, because an infinite component would pass the length test.
inline bool NonZero3(const taVector3f& v) { return Fin3(v) && v.SqMag() > 1e-12f; }
// Only NaN is replaced; an infinite value passes through. This keeps one bad reading from
// spreading into pos and from there into the servo velocity.
inline float NanZero(dReal v) { return std::isnan(v) ? 0.0f : (float)v; }
inline void NanZero3(taVector3f& dst, const double* v) { dst.x = NanZero(v[0]); dst.y = NanZero(v[1]); dst.z = NanZero(v[2]); }
// ODE numbers the parameters of a second axis as those of the first plus dParamGroup, so dParamVel
// + kAxis2 is dParamVel2. Passing 0 or kAxis2 as the offset lets one lambda serve both axes.
constexpr int kAxis2 = dParamGroup;   // added to a parameter number: the second axis
// ODE writes its record straight into the feedback array of doubles, so the sizes must agree. A
// build of ODE with single-precision dReal halves the record and is stopped here, instead of
// yielding garbage forces.
static_assert(sizeof(dJointFeedback) == sizeof(double) * 16, "feedback record layout");
}  // namespace

void VEJoint::Initialize() {
  joint_id = nullptr;
  // Feedback is on from the start because CurFromODE returns at once without it, leaving pos, vel
  // and the forces at zero.
  flags = FEEDBACK;
  joint_type = HINGE;
  anchor = 0.0f;
  axis.x = 1.0f; axis.y = 0.0f; axis.z = 0.0f;
  axis2.x = 0.0f; axis2.y = 1.0f; axis2.z = 0.0f;
  vis_size = 0.1f;
  pos = pos_norm = vel = pos2 = pos2_norm = vel2 = 0.0f;
  cur_force1 = 0.0f; cur_torque1 = 0.0f; cur_force2 = 0.0f; cur_torque2 = 0.0f;
  created_joint_type = NO_JOINT;
  // ODE fills this record only while stepping, so a read before the first step finds zero forces.
  std::memset(feedback, 0, sizeof(feedback));
}

void VEJointMotor::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // The negated test also catches NaN, which a plain gain <= 0 would let through. A zero gain
  // would hold the servo still, and a negative one would drive it away from its target.
  if (!(gain > 0.0f)) gain = 0.01f;
  // The servo works by setting the motor's velocity, so it cannot stay on without the motor.
  if (!motor_on) servo_on = false;
}

void VEJoint::CutLinks() {
  // The ODE joint goes first, while the links to bodies and world are still in place. Destroy
  // calls CutLinks too; a second pass finds a null handle and does nothing to ODE.
  DestroyODE();
  inherited::CutLinks();
}

VEWorld* VEJoint::GetWorld() { return GetMyOwner<VEWorld>(); }
void* VEJoint::GetWorldID() { VEWorld* w = GetWorld(); return w ? w->world_id : nullptr; }

// Null references are ruled out before body_id and the flags are read. Callers may dereference
// both bodies once this returns true.
bool VEJoint::BodiesLive() const {
  VEBody* b1 = body1.ptr();
  VEBody* b2 = body2.ptr();
  return b1 && b2 && b1->body_id && b2->body_id && !b1->HasBodyFlag(VEBody::OFF) && !b2->HasBodyFlag(VEBody::OFF);
}

bool VEJoint::CreateODE() {
  // A joint of the right type is kept, so repeated calls are cheap. After a change of joint_type
  // the test fails and the old ODE joint is replaced, since ODE cannot change the type of an
  // existing joint.
  if (joint_id && created_joint_type == joint_type) return true;
  dWorldID wid = static_cast<dWorldID>(GetWorldID());
  if (TestError(!wid, "CreateODE", "no valid world id -- cannot create joint!")) return false;
  if (joint_id) DestroyODE();
  // Having no live bodies, or being switched off, is a normal state and not an error: the result
  // is true although no joint was made. That is why callers look at joint_id afterwards.
  if (!BodiesLive() || HasJointFlag(OFF)) return true;
  // This comes after BodiesLive so that two unset references, which are equal as well, are not
  // reported as the same body.
  if (TestError(body1.ptr() == body2.ptr(), "CreateODE", "body1 and body2 must be two different bodies")) return false;
  dJointID j = nullptr;
  switch (joint_type) {
    case BALL: j = dJointCreateBall(wid, nullptr); break;
    case HINGE: j = dJointCreateHinge(wid, nullptr); break;
    case SLIDER: j = dJointCreateSlider(wid, nullptr); break;
    case UNIVERSAL: j = dJointCreateUniversal(wid, nullptr); break;
    case HINGE2: j = dJointCreateHinge2(wid, nullptr); break;
    case FIXED: j = dJointCreateFixed(wid, nullptr); break;
    // NO_JOINT ends up here with j still null, so the method returns false and the handle stays
    // null.
    default: break;
  }
  // The type is recorded next to the handle because joint_type can be edited at any time. SetParam
  // and the read-back choose their ODE calls by the recorded type, which must fit the object that
  // really exists.
  joint_id = j;
  created_joint_type = joint_type;
  return j != nullptr;
}

void VEJoint::DestroyODE() {
  // Clearing the handle makes repeated calls harmless. This has to run while the ODE world still
  // exists, because destroying a world also destroys the ungrouped joints in it and would leave
  // this handle dangling. created_joint_type keeps its old value, so it means something only while
  // joint_id is set.
  if (joint_id) { dJointDestroy(JID(joint_id)); joint_id = nullptr; }
}

void VEJoint::Init() {
  VEWorld::last_to_set_ode = this;
  if (HasJointFlag(OFF)) {
    if (joint_id) DestroyODE();
    CreateODE();
  } else if (!joint_id || created_joint_type != joint_type) {
    CreateODE();
  }
  if (!joint_id) {
    // mended: a joint that should exist but cannot be made says why
    bool wanted = !HasJointFlag(OFF) && joint_type != NO_JOINT && GetWorldID() &&
                  !(body1.ptr() && body1->HasBodyFlag(VEBody::OFF)) && !(body2.ptr() && body2->HasBodyFlag(VEBody::OFF));
    if (wanted) {
      if (!TestError(!body1.ptr() || !body1->body_id, "Init", "body1 of joint MUST be specified and already exist!"))
        TestError(!body2.ptr() || !body2->body_id, "Init",
                  "body2 of joint MUST be specified and already exist -- use fixed field on body to set fixed bodies!");
    }
    return;
  }
  // The probes are reset before attaching because ODE measures angles and positions from the pose
  // at which the joint is set up, and because Init_Motor, called from AttachJoint, computes the
  // servo velocity from pos.
  pos = pos_norm = vel = pos2 = pos2_norm = vel2 = 0.0f;
  cur_force1 = 0.0f; cur_torque1 = 0.0f; cur_force2 = 0.0f; cur_torque2 = 0.0f;
  // Zero need not be the low stop: with the default stops of -3.1415 and 3.1415, pos = 0
  // normalizes to 0.5.
  if (stops.stops_on) pos_norm = stops.Normalize(pos);
  if (HasTwoAxes() && stops2.stops_on) pos2_norm = stops2.Normalize(pos2);
  if (TestError(!body1.ptr() || !body1->body_id, "Init", "body1 of joint MUST be specified and already exist!")) return;
  if (TestError(!body2.ptr() || !body2->body_id, "Init",
                "body2 of joint MUST be specified and already exist -- use fixed field on body to set fixed bodies!"))
    return;
  // CreateODE keeps an existing joint even if a body was switched off after it was made, so that
  // case is caught here and the joint is removed.
  if (HasJointFlag(OFF) || body1->HasBodyFlag(VEBody::OFF) || body2->HasBodyFlag(VEBody::OFF)) {
    DestroyODE();
  } else if (!HasJointFlag(NO_INIT_ATTACH)) {
    AttachJoint();
  }
}

// TestError hands back its condition after reporting it, so each failed test leaves with false.
// Every test runs before the caller's first ODE call, so a rejected joint is never half changed.
bool VEJoint::CheckODEValues(const char* fun) const {
  if (TestError(!Fin3(anchor), fun, "anchor must be finite numbers")) return false;
  // Ball and fixed joints have no axis to set, so a zero axis is accepted for them.
  bool one = joint_type == HINGE || joint_type == SLIDER || HasTwoAxes();
  if (TestError(one && !NonZero3(axis), fun, "axis must be a non-zero, finite vector -- the joint is left as it was"))
    return false;
  if (HasTwoAxes()) {
    if (TestError(!NonZero3(axis2), fun, "axis2 must be a non-zero, finite vector -- the joint is left as it was"))
      return false;
    // For unit vectors the squared length of the cross product is the squared sine of the angle
    // between them. The limit of 1e-10 thus rejects axes within about 1e-5 radians of parallel or
    // opposite, whatever their lengths.
    taVector3f c = axis.Normalized().Cross(axis2.Normalized());
    if (TestError(c.SqMag() < 1e-10f, fun, "axis and axis2 must not be parallel -- the joint is left as it was"))
      return false;
  }
  auto stops_ok = [](const VEJointStops& s) { return Fin(s.lo) && Fin(s.hi) && Fin(s.bounce); };
  auto motor_ok = [](const VEJointMotor& m) { return Fin(m.vel) && Fin(m.f_max) && Fin(m.trg_pos) && Fin(m.gain); };
  // The second axis is checked for joints with one axis as well, so a non-finite value in stops2
  // or motor2 also blocks a hinge.
  if (TestError(!stops_ok(stops) || !stops_ok(stops2) || !motor_ok(motor) || !motor_ok(motor2), fun,
                "stop and motor values must be finite numbers"))
    return false;
  return true;
}

void VEJoint::AttachJoint() {
  if (HasJointFlag(OFF) || !joint_id) return;
  if (!body1.ptr() || !body1->body_id || !body2.ptr() || !body2->body_id) return;
  if (!CheckODEValues("AttachJoint")) return;
  // Attaching must come first: ODE converts the anchor and axes into each body's own frame when
  // they are set, which needs the bodies to be known and in their starting places.
  dJointAttach(JID(joint_id), BID(body1->body_id), BID(body2->body_id));
  Init_Anchor();
  Init_Stops();
  Init_Motor();
  Init_ODEParams();
  // ODE keeps this pointer and writes through it on each step, so the array must stay at the same
  // address for as long as the ODE joint exists.
  if (HasJointFlag(FEEDBACK)) dJointSetFeedback(JID(joint_id), reinterpret_cast<dJointFeedback*>(feedback));
}

void VEJoint::Init_Anchor() {
  // The values are checked again because this method can also be called on its own, without
  // AttachJoint.
  if (!joint_id || !body1.ptr() || !CheckODEValues("Init_Anchor")) return;
  dJointID j = JID(joint_id);
  // The offset is added along the world axes and is not turned with the body. With body1 at z = 1
  // and an anchor of z = 0.5, the joint sits at z = 1.5.
  taVector3f a = body1->cur_pos + anchor;
  switch (joint_type) {
    case BALL: dJointSetBallAnchor(j, a.x, a.y, a.z); break;
    case HINGE:
      dJointSetHingeAxis(j, axis.x, axis.y, axis.z);
      dJointSetHingeAnchor(j, a.x, a.y, a.z);
      break;
    // A slider has no anchor in ODE, so the anchor field has no effect for this type.
    case SLIDER: dJointSetSliderAxis(j, axis.x, axis.y, axis.z); break;
    case UNIVERSAL:
      dJointSetUniversalAxis1(j, axis.x, axis.y, axis.z);
      dJointSetUniversalAxis2(j, axis2.x, axis2.y, axis2.z);
      dJointSetUniversalAnchor(j, a.x, a.y, a.z);
      break;
    case HINGE2:
    {
      // both axes at once: ODE checks them against each other as each is set
      const dReal a1[3] = {axis.x, axis.y, axis.z};
      const dReal a2[3] = {axis2.x, axis2.y, axis2.z};
      dJointSetHinge2Anchor(j, a.x, a.y, a.z);
      dJointSetHinge2Axes(j, a1, a2);
    }
      break;
    // This makes ODE hold the relative pose the two bodies have at this moment, so they must
    // already be in place.
    case FIXED: dJointSetFixed(j); break;
    default: break;
  }
}

void VEJoint::SetParam(int param, float val) {
  // A NaN is dropped and ODE keeps the earlier value. Infinity must pass, since Init_Stops uses it
  // to remove the limits.
  if (!joint_id || std::isnan(val)) return;
  dJointID j = JID(joint_id);
  switch (created_joint_type) {
    case HINGE: dJointSetHingeParam(j, param, val); break;
    case SLIDER: dJointSetSliderParam(j, param, val); break;
    case UNIVERSAL: dJointSetUniversalParam(j, param, val); break;
    case HINGE2: dJointSetHinge2Param(j, param, val); break;
    // Ball and fixed joints take no parameters here, so callers need not exclude them.
    default: break;
  }
}

void VEJoint::Init_Stops() {
  if (!joint_id) return;
  // The suspension parameters exist only for hinge-2 joints and are sent whether or not the stops
  // are on.
  if (joint_type == HINGE2) {
    SetParam(dParamSuspensionERP, suspension.erp);
    SetParam(dParamSuspensionCFM, suspension.cfm);
  }
  auto set_stops = [this](const VEJointStops& s, int ofs) {
    if (s.stops_on) {
      SetParam(dParamLoStop + ofs, s.lo);
      SetParam(dParamHiStop + ofs, s.hi);
      SetParam(dParamBounce + ofs, s.bounce);
    } else {
      // ODE remembers earlier limits, so leaving them alone would keep the old stops working after
      // stops_on is cleared. Infinite limits take them away.
      SetParam(dParamLoStop + ofs, -dInfinity);
      SetParam(dParamHiStop + ofs, dInfinity);
    }
  };
  set_stops(stops, 0);
  if (HasTwoAxes()) set_stops(stops2, kAxis2);
}

void VEJoint::Init_Motor() {
  // The servo is a motor whose velocity is proportional to the remaining distance: with trg_pos =
  // 0.5, pos = 0.3 and gain = 20 the velocity is 4, and it shrinks to 0 on arrival. It overwrites
  // motor.vel, so a velocity set by hand does not last while the servo is on.
  if (motor.motor_on && motor.servo_on) motor.vel = (motor.trg_pos - pos) * motor.gain;
  if (motor2.motor_on && motor2.servo_on) motor2.vel = (motor2.trg_pos - pos2) * motor2.gain;
  if (!joint_id) return;
  auto set_motor = [this](const VEJointMotor& m, int ofs) {
    if (m.motor_on) {
      SetParam(dParamVel + ofs, m.vel);
      SetParam(dParamFMax + ofs, m.f_max);
    } else {
      // A maximum force of 0 is how ODE turns a motor off. A target velocity still stored there
      // then has no effect.
      SetParam(dParamFMax + ofs, 0.0f);
    }
  };
  set_motor(motor, 0);
  if (HasTwoAxes()) set_motor(motor2, kAxis2);
}

void VEJoint::Init_ODEParams() {
  // Without the flag nothing is sent, so the joint keeps the values ODE gave it when it was made.
  if (!joint_id || !HasJointFlag(USE_ODE_PARAMS)) return;
  auto set_params = [this](int ofs) {
    SetParam(dParamFudgeFactor + ofs, ode_params.fudge);
    SetParam(dParamCFM + ofs, ode_params.no_stop_cfm);
    SetParam(dParamStopERP + ofs, ode_params.erp);
    SetParam(dParamStopCFM + ofs, ode_params.cfm);
  };
  set_params(0);
  if (HasTwoAxes()) set_params(kAxis2);
}

void VEJoint::CurFromODE(bool updt_disp) {
  if (HasJointFlag(OFF) || !HasJointFlag(FEEDBACK)) return;
  if (!joint_id) CreateODE();
  if (!joint_id) return;
  // The record holds four vectors of four doubles each, the fourth being padding. Force 1, torque
  // 1, force 2 and torque 2 therefore start at 0, 4, 8 and 12.
  NanZero3(cur_force1, feedback + 0);
  NanZero3(cur_torque1, feedback + 4);
  NanZero3(cur_force2, feedback + 8);
  NanZero3(cur_torque2, feedback + 12);
  dJointID j = JID(joint_id);
  switch (created_joint_type) {
    // Ball and fixed joints have no case here, so their pos and vel stay as Init left them.
    case HINGE: pos = NanZero(dJointGetHingeAngle(j)); vel = NanZero(dJointGetHingeAngleRate(j)); break;
    case SLIDER: pos = NanZero(dJointGetSliderPosition(j)); vel = NanZero(dJointGetSliderPositionRate(j)); break;
    case UNIVERSAL:
      pos = NanZero(dJointGetUniversalAngle1(j)); vel = NanZero(dJointGetUniversalAngle1Rate(j));
      pos2 = NanZero(dJointGetUniversalAngle2(j)); vel2 = NanZero(dJointGetUniversalAngle2Rate(j));
      break;
    case HINGE2:
      pos = NanZero(dJointGetHinge2Angle1(j)); vel = NanZero(dJointGetHinge2Angle1Rate(j));
      // mended: the second angle is read too; ODE measures it against the sense of its own
      // rate, so it is turned round to let pos2 grow with vel2 (and a servo converge)
      pos2 = -NanZero(dJointGetHinge2Angle2(j));
      vel2 = NanZero(dJointGetHinge2Angle2Rate(j));
      break;
    default: break;
  }
  if (stops.stops_on) pos_norm = stops.Normalize(pos);
  if (HasTwoAxes() && stops2.stops_on) pos2_norm = stops2.Normalize(pos2);
  // This closes the servo loop: the velocity for the next step has to come from the position just
  // read. A plain motor needs no such call, because ODE keeps its parameters from step to step.
  if ((motor.motor_on && motor.servo_on) || (motor2.motor_on && motor2.servo_on)) Init_Motor();
  if (updt_disp) SigEmitUpdated();
}

void VEJoint::ApplyForce(float force1, float force2) {
  if (HasJointFlag(OFF)) return;
  if (!joint_id) CreateODE();
  if (!joint_id || !Fin(force1) || !Fin(force2)) return;
  // The spring pulls toward def in proportion to the distance: with pos = 0.5, def = 0.2 and
  // def_force = 10 it takes 3 off force1. It uses the pos of the last CurFromODE and acts only
  // when ApplyForce is called, so a spring alone still needs a call with force 0 on each step.
  if (stops.stops_on && stops.def_force > 0.0f) force1 -= (pos - stops.def) * stops.def_force;
  if (stops2.stops_on && stops2.def_force > 0.0f) force2 -= (pos2 - stops2.def) * stops2.def_force;
  dJointID j = JID(joint_id);
  switch (created_joint_type) {
    // One-axis joints ignore force2, including any spring share added to it above.
    case HINGE: dJointAddHingeTorque(j, force1); break;
    case SLIDER: dJointAddSliderForce(j, force1); break;
    case UNIVERSAL: dJointAddUniversalTorques(j, force1, force2); break;
    case HINGE2: dJointAddHinge2Torques(j, force1, force2); break;
    default: break;
  }
}

void VEJoint::ApplyMotor(float vel1, float f_max1, float vel2_, float f_max2) {
  if (HasJointFlag(OFF)) return;
  if (!joint_id) CreateODE();
  if (!joint_id) return;
  SetJointFlag(FEEDBACK);
  // A servo left on would replace the requested velocity as soon as Init_Motor runs below.
  motor.servo_on = false;
  motor2.servo_on = false;
  // The switch follows from the force: an f_max1 of 0, a negative one or NaN turns the motor off,
  // and Init_Motor then sends ODE a maximum force of 0.
  motor.vel = vel1; motor.f_max = f_max1; motor.motor_on = f_max1 > 0.0f;
  motor2.vel = vel2_; motor2.f_max = f_max2; motor2.motor_on = f_max2 > 0.0f;
  Init_Motor();
}

void VEJoint::ApplyServo(float trg_pos1, float trg_pos2) {
  if (HasJointFlag(OFF)) return;
  if (!joint_id) CreateODE();
  if (!joint_id) return;
  // The servo depends on this flag: without it CurFromODE would skip the read-back, pos would go
  // stale and the velocity would never be corrected.
  SetJointFlag(FEEDBACK);
  // f_max is left alone, so the servo pushes with whatever maximum was set before; at 0 it would
  // not move the joint.
  motor.trg_pos = trg_pos1; motor.motor_on = true; motor.servo_on = true;
  if (HasTwoAxes()) { motor2.trg_pos = trg_pos2; motor2.motor_on = true; motor2.servo_on = true; }
  Init_Motor();
}

void VEJoint::ApplyServoNorm(float n1, float n2, float stop_buffer) {
  if (HasJointFlag(OFF)) return;
  auto target = [stop_buffer](const VEJointStops& s, float n) {
    // Project turns the 0-1 value into a position, and the two tests then keep it off the stops.
    // With lo = -1, hi = 1 and a buffer of 0.02, n = 1 gives 1 and is lowered to 0.98, while n =
    // 0.5 gives 0 and stays.
    float t = s.Project(n);
    if (t < s.lo + stop_buffer) t = s.lo + stop_buffer;
    if (t > s.hi - stop_buffer) t = s.hi - stop_buffer;
    return t;
  };
  // With the stops off there is no range to project into, so the number is taken as a plain
  // position.
  float t1 = stops.stops_on ? target(stops, n1) : n1;
  float t2 = n2;
  if (HasTwoAxes() && stops2.stops_on) t2 = target(stops2, n2);
  ApplyServo(t1, t2);
}

void VEJoint::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  ode_params.UpdateAfterEdit_impl();
  suspension.UpdateAfterEdit_impl();
  // The motors tidy themselves first, since this may switch a servo off, and the flag test at the
  // end must see the final state.
  motor.UpdateAfterEdit_impl();
  motor2.UpdateAfterEdit_impl();
  // A change from a two-axis type to a one-axis type could leave the second motor on; its servo
  // would then keep asking for feedback and for motor updates on an axis that no longer exists.
  if (!HasTwoAxes()) { motor2.motor_on = false; motor2.servo_on = false; }
  if (motor.servo_on || motor2.servo_on) SetJointFlag(FEEDBACK);
}

TA_TYPE_REG(VEJoint_Group, taGroup<VEJoint>, "a group of virtual environment joints", "CAT_VirtEnv") {
  reg.Method(&VEJoint_Group::Init, "Init", "CAT_ODE", "initialize all joints");
  reg.Method(&VEJoint_Group::SetValsToODE, "SetValsToODE", "CAT_Obsolete", "obsolete: calls Init");
  reg.Method(&VEJoint_Group::CurFromODE, "CurFromODE", "CAT_ODE", "get the current values of all joints from ODE", {"updt_disp"}, {"false"});
  reg.Method(&VEJoint_Group::DestroyODE, "DestroyODE", "CAT_ODE", "destroy the ODE joints");
}

// Each joint skips or reports its own problems, so one that cannot be made does not keep the rest
// from being set up. The bodies must have been created in ODE beforehand.
void VEJoint_Group::Init() { FOREACH_LEAF(VEJoint, j, *this) j->Init(); }
void VEJoint_Group::CurFromODE(bool updt_disp) {
  ve_ops::ForLeaves(*this, [updt_disp](VEJoint* j) { j->CurFromODE(updt_disp); });
}
void VEJoint_Group::DestroyODE() { FOREACH_LEAF(VEJoint, j, *this) j->DestroyODE(); }

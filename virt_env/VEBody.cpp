/*
 * Keeps a rigid body's editable settings and its ODE counterpart in step, and registers the
 * settings and methods with the type system. Init checks the init_ values, creates the ODE body on
 * demand, then pushes geometry, pose, velocity and mass in a fixed order. After a physics step
 * CurFromODE reads the results into the cur_ values, and CurToODE sends edited cur_ values the
 * other way. init_quat and cur_quat_raw leave out the long-axis turn of capsules and cylinders;
 * cur_quat, which ODE holds, includes it. UpdateAfterEdit_impl derives the dependent rotation
 * forms after an edit.
 */
#include "VEBody.h"
#include "VEBody_Group.h"
#include "VEObject.h"
#include "VEWorld.h"
#include "taMisc.h"
#include "VEShapeOps.h"
#include "SmartRefReg.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>

TA_SMARTREF_REG(VEBodyRef, "NO_INSTANCE SMART_POINTER");

// The other members count only while on is set: CheckODEValues skips them and Init_Damping sends
// nothing when it is false, so a non-finite value here is reported only once damping is switched
// on.
TA_TYPE_REG(ODEDamping, taOBase, "ODE damping parameters", "INLINE CAT_VirtEnv") {
  reg.Member(&ODEDamping::on, "on", "DEF_false", "whether to use any of these damping parameters");
  reg.Member(&ODEDamping::lin, "lin", "CONDSHOW_ON_on DEF_0", "the body's linear damping scale");
  reg.Member(&ODEDamping::lin_thr, "lin_thr", "CONDSHOW_ON_on DEF_0",
             "the body's linear damping threshold -- damping only applied if linear speed is above this threshold");
  reg.Member(&ODEDamping::ang, "ang", "CONDSHOW_ON_on DEF_0", "the body's angular damping scale");
  reg.Member(&ODEDamping::ang_thr, "ang_thr", "CONDSHOW_ON_on DEF_0",
             "the body's angular damping threshold -- damping only applied if angular speed is above this threshold");
  reg.Member(&ODEDamping::ang_speed, "ang_speed", "CONDSHOW_ON_on DEF_0",
             "maximum angular speed of the body -- unlike damping, acts before the body moves, and can introduce errors in joints that force the body to rotate faster");
}

// A zero axis is a case of its own: Init_FiniteRotation hands the axis to ODE only if at least one
// component is non-zero.
TA_TYPE_REG(ODEFiniteRotation, taOBase, "finite rotation mode settings", "INLINE CAT_VirtEnv") {
  reg.Member(&ODEFiniteRotation::on, "on", "DEF_false",
             "false: use the fast infinitesimal orientation update; true: the finite update, costlier but more accurate for bodies rotating at high speed");
  reg.Member(&ODEFiniteRotation::axis, "axis", "CONDSHOW_ON_on",
             "finite rotation axis: (0,0,0) = full finite rotations, otherwise a partial finite rotation along this axis followed by an infinitesimal rotation along an orthogonal direction");
}

// The option strings spell out member and flag names, as in CONDSHOW_ON_init_rel or
// flags:EULER_ROT, and the compiler does not check them. Renaming a member or flag means changing
// these strings too.
TA_TYPE_REG(VEBody, taNBase, "virtual environment body (rigid structural element), subject to physics dynamics",
            "STEM_BASE CAT_VirtEnv EXT_vebod") {
  // Two of these bits are state kept by the code, not choices of the user: Init_Shape sets
  // CUR_FM_FILE to match FM_FILE when it builds, and GetInitFromRel uses INIT_WAS_ABS to notice
  // the switch from absolute to relative placement.
  reg.Enum<VEBody::BodyFlags>("BodyFlags", {
      {"BF_NONE", 0, "no flags", "NO_BIT"},
      {"OFF", 0x0001, "turn this object off -- do not include in the virtual world"},
      {"FIXED", 0x0002, "body is fixed (immovable) in the environment -- cannot move at all"},
      {"EULER_ROT", 0x0004, "use euler rotation angles instead of axis and angle"},
      {"PLANE2D", 0x0008, "body is constrained to the Z=0 plane"},
      {"FM_FILE", 0x0010, "load object image features from Inventor (iv) object file"},
      {"NO_COLLIDE", 0x0020, "this object is not part of the collision detection process (for light beams and other ephemera)"},
      {"CUR_FM_FILE", 0x0040, "current state of FM_FILE as last built", "NO_SHOW READ_ONLY"},
      {"GRAVITY_ON", 0x0080, "does gravity affect this body?"},
      {"VERBOSE", 0x0100, "verbose messages where applicable"},
      {"INIT_WAS_ABS", 0x1000, "init vals were specified in abs coords last time (not rel)", "NO_BIT"},
  }, "BITS");
  reg.Enum<VEBody::Shape>("Shape", {
      {"SPHERE", 0, ""},
      {"CAPSULE", 1, "a cylinder with half-spheres on each end -- preferred to standard cylinders for collision detection"},
      {"CYLINDER", 2, ""},
      {"BOX", 3, ""},
      {"NO_SHAPE", 4, "no shape at all -- only for special classes such as lights"},
  });
  // The values start at 1, which leaves 0 free: Initialize stores 0 in created_long_axis to mean
  // that no axis has been applied yet.
  reg.Enum<VEBody::LongAxis>("LongAxis", {
      {"LONG_X", 1, "long axis is in X direction"},
      {"LONG_Y", 2, "long axis is in Y direction"},
      {"LONG_Z", 3, "long axis is in Z direction"},
  });
  // The ODE handles belong to one body, and DestroyODE frees them. A copied or reloaded handle
  // would be freed twice or point at nothing, hence NO_COPY and NO_SAVE.
  const char* ode_ptr = "READ_ONLY HIDDEN NO_SAVE NO_COPY";
  reg.Member(&VEBody::desc, "desc", "EDIT_DIALOG", "description of this object: what does it do, how should it be used, etc");
  reg.Member(&VEBody::body_id, "body_id", ode_ptr, "id of the ODE body");
  reg.Member(&VEBody::geom_id, "geom_id", ode_ptr, "id of the ODE geometry associated with the body");
  reg.Member(&VEBody::flags, "flags", "", "flags for various body properties");
  reg.Member(&VEBody::init_rel, "init_rel", "",
             "initial values are all set relative to the rel_body -- when true the init_ values are computed automatically");
  reg.Member(&VEBody::rel_body, "rel_body", "CONDSHOW_ON_init_rel",
             "body that our initial position, rotation and velocities are relative to -- better earlier in the list than this one, and loops are refused");
  reg.Member(&VEBody::rel_pos, "rel_pos", "CONDSHOW_ON_init_rel", "initial position relative to rel_body");
  reg.Member(&VEBody::rel_rot, "rel_rot", "CONDSHOW_ON_init_rel&&!flags:EULER_ROT",
             "initial rotation relative to rel_body, as axis and angle (radians)");
  reg.Member(&VEBody::rel_euler, "rel_euler", "CONDSHOW_ON_flags:EULER_ROT&&init_rel",
             "initial rotation relative to rel_body, as Euler angles (radians)");
  reg.Member(&VEBody::rel_lin_vel, "rel_lin_vel", "CONDSHOW_ON_init_rel", "initial linear velocity relative to rel_body");
  reg.Member(&VEBody::rel_ang_vel, "rel_ang_vel", "CONDSHOW_ON_init_rel", "initial angular velocity relative to rel_body");
  reg.Member(&VEBody::init_pos, "init_pos", "CONDEDIT_OFF_init_rel", "initial position of body");
  reg.Member(&VEBody::init_rot, "init_rot", "CONDEDIT_OFF_flags:EULER_ROT||init_rel",
             "initial rotation of body as axis and angle (radians: 180 deg = 3.1415, 90 deg = 1.5708, 45 deg = .7854)");
  reg.Member(&VEBody::init_euler, "init_euler", "CONDEDIT_ON_flags:EULER_ROT&&!init_rel",
             "initial rotation of body in Euler angles (radians)");
  reg.Member(&VEBody::init_quat, "init_quat", "READ_ONLY",
             "initial rotation of body as a quaternion, converted from init_rot or init_euler by the EULER_ROT flag");
  reg.Member(&VEBody::init_lin_vel, "init_lin_vel", "CONDEDIT_OFF_init_rel", "initial linear velocity");
  reg.Member(&VEBody::init_ang_vel, "init_ang_vel", "CONDEDIT_OFF_init_rel", "initial angular velocity");
  reg.Member(&VEBody::cur_pos, "cur_pos", "", "current position of body");
  reg.Member(&VEBody::cur_rot, "cur_rot", "CONDSHOW_OFF_flags:EULER_ROT", "current rotation of body (radians)");
  reg.Member(&VEBody::cur_euler, "cur_euler", "CONDSHOW_ON_flags:EULER_ROT", "current rotation of body in Euler angles (radians)");
  reg.Member(&VEBody::cur_quat, "cur_quat", "READ_ONLY", "current rotation as a quaternion -- the ODE body's orientation");
  reg.Member(&VEBody::cur_quat_raw, "cur_quat_raw", "READ_ONLY",
             "current rotation without the long-axis correction of capsules and cylinders");
  reg.Member(&VEBody::cur_lin_vel, "cur_lin_vel", "", "current linear velocity");
  reg.Member(&VEBody::cur_ang_vel, "cur_ang_vel", "", "current angular velocity");
  reg.Member(&VEBody::shape, "shape", "", "shape of body for purposes of mass, inertia and collision (and visual display if not loaded from an object file)");
  reg.Member(&VEBody::mass, "mass", "", "total mass of body (in kg)");
  reg.Member(&VEBody::radius, "radius", "CONDSHOW_OFF_shape:BOX", "radius of body, for all shapes except BOX");
  reg.Member(&VEBody::length, "length", "CONDSHOW_OFF_shape:BOX,SPHERE",
             "length of body, for all except box and sphere -- for a capsule this is the whole length including both end caps");
  reg.Member(&VEBody::long_axis, "long_axis", "CONDSHOW_OFF_shape:BOX,SPHERE",
             "direction of the long axis of the body (where length is oriented) -- for CAPSULE and CYLINDER only -- adds a rotation between init_ and cur_ rotation");
  reg.Member(&VEBody::box, "box", "CONDSHOW_ON_shape:BOX", "length of box in each axis for BOX-shaped body");
  reg.Member(&VEBody::obj_xform, "obj_xform", "CONDSHOW_ON_flags:FM_FILE",
             "transform to apply to the body's 3D object file to align and size it");
  reg.Member(&VEBody::obj_fname, "obj_fname", "CONDSHOW_ON_flags:FM_FILE FILE_DIALOG_LOAD EXT_iv,wrl FILETYPE_OpenInventor",
             "file name of Open Inventor file describing the body's appearance (a local file; URLs are refused) -- basic shape is rendered when empty or FM_FILE is off");
  reg.Member(&VEBody::set_color, "set_color", "", "if true, the body sets its own color; otherwise the object file's colours are used");
  reg.Member(&VEBody::color, "color", "CONDSHOW_ON_set_color", "default color of body if not loaded from obj_fname -- alpha 1 = opaque");
  reg.Member(&VEBody::phong_color, "phong_color", "CONDSHOW_ON_set_color", "phong-style color parameters");
  reg.Member(&VEBody::texture, "texture", "CONDSHOW_ON_set_color SCOPE_VEWorld NULL_OK",
             "texture mapped onto the body; textures are shared resources in the world");
  reg.Member(&VEBody::surface, "surface", "", "properties of the surface for collisions (friction, bounce)");
  reg.Member(&VEBody::softness, "softness", "", "erp and cfm of the surface -- higher values make it softer");
  reg.Member(&VEBody::damp, "damp", "", "linear and angular damping");
  reg.Member(&VEBody::finite_rotation, "finite_rotation", "", "how the body's orientation is updated each step");
  reg.Member(&VEBody::fixed_joint_id, "fixed_joint_id", ode_ptr, "the fixed joint that holds a FIXED body");

  reg.Method(&VEBody::SetBodyFlag, "SetBodyFlag", "", "set body flag state on", {"flg"});
  reg.Method(&VEBody::ClearBodyFlag, "ClearBodyFlag", "", "clear body flag state (set off)", {"flg"});
  reg.Method(&VEBody::HasBodyFlag, "HasBodyFlag", "", "check if body flag is set", {"flg"});
  reg.Method(&VEBody::SetBodyFlagState, "SetBodyFlagState", "", "set body flag state according to on bool", {"flg", "on"});
  reg.Method(&VEBody::GetWorld, "GetWorld", "CAT_ODE", "get world object (parent of this guy)");
  reg.Method(&VEBody::GetObject, "GetObject", "CAT_ODE", "get VEObject that owns me");
  reg.Method(&VEBody::IsCurShape, "IsCurShape", "CAT_ODE", "the ODE geometry and the display are built for the current shape");
  reg.Method(&VEBody::CreateODE, "CreateODE", "CAT_ODE", "create object in ode (if not already created) -- returns false if unable to create");
  reg.Method(&VEBody::DestroyODE, "DestroyODE", "CAT_ODE", "destroy object in ode (if created)");
  reg.Method(&VEBody::Init, "Init", "BUTTON CAT_ODE", "initialize the body: set its initial configuration in ODE");
  reg.Method(&VEBody::SetValsToODE, "SetValsToODE", "CAT_Obsolete", "obsolete: calls Init");
  reg.Method(&VEBody::Init_Shape, "Init_Shape", "EXPERT CAT_ODE", "initialize shape");
  reg.Method(&VEBody::Init_Pos, "Init_Pos", "EXPERT CAT_ODE", "initialize position");
  reg.Method(&VEBody::Init_Rotation, "Init_Rotation", "EXPERT CAT_ODE", "initialize rotation");
  reg.Method(&VEBody::Init_Velocity, "Init_Velocity", "EXPERT CAT_ODE", "initialize velocity");
  reg.Method(&VEBody::Init_Mass, "Init_Mass", "EXPERT CAT_ODE", "initialize mass");
  reg.Method(&VEBody::Init_FiniteRotation, "Init_FiniteRotation", "EXPERT CAT_ODE", "initialize finite rotation mode");
  reg.Method(&VEBody::Init_Gravity, "Init_Gravity", "EXPERT CAT_ODE", "initialize gravity mode");
  reg.Method(&VEBody::Init_Damping, "Init_Damping", "EXPERT CAT_ODE", "initialize damping");
  reg.Method(&VEBody::SetLength, "SetLength", "EXPERT CAT_ODE",
             "set the length of a capsule or cylinder and resize its live geometry, keeping pose, velocity and mass", {"len"});
  reg.Method(&VEBody::SetKinematic, "SetKinematic", "EXPERT CAT_ODE",
             "a kinematic body is moved only by setting its position: forces, gravity and contacts do not act on it", {"on"});
  reg.Method(&VEBody::Step_pre, "Step_pre", "EXPERT CAT_ODE", "computations before the physics step (a hook for special bodies)");
  reg.Method(&VEBody::CurToODE, "CurToODE", "BUTTON CAT_ODE", "set the current values to ODE (after they were changed outside the physics)");
  reg.Method(&VEBody::CurToODE_Pos, "CurToODE_Pos", "EXPERT CAT_ODE", "set current position to ODE");
  reg.Method(&VEBody::CurToODE_Rotation, "CurToODE_Rotation", "EXPERT CAT_ODE", "set current rotation to ODE");
  reg.Method(&VEBody::CurToODE_Velocity, "CurToODE_Velocity", "EXPERT CAT_ODE", "set current velocities to ODE");
  reg.Method(&VEBody::CurFromODE, "CurFromODE", "CAT_ODE", "get the updated values from ODE after computing", {"updt_disp"}, {"false"});
  reg.Method(&VEBody::CurToInit, "CurToInit", "BUTTON CAT_ODE", "make the current position, rotation and velocities the initial values");
  reg.Method(&VEBody::GetInitFromRel, "GetInitFromRel", "EXPERT CAT_ODE", "compute the initial values from the relative ones");
  reg.Method(&VEBody::UpdateCurFromRel, "UpdateCurFromRel", "EXPERT CAT_ODE", "follow a moved or rotated rel_body");
  reg.Method(&VEBody::SaveCurAsPrv, "SaveCurAsPrv", "EXPERT CAT_ODE", "save the current pose as the previous one");
  reg.Method(&VEBody::UpdateCurRotFmQuat, "UpdateCurRotFmQuat", "EXPERT CAT_ODE", "update the current rotation forms from cur_quat");
  reg.Method(&VEBody::InitRotFromCur, "InitRotFromCur", "EXPERT CAT_ODE", "initial rotation from the current one");
  reg.Method(&VEBody::CurRotFromInit, "CurRotFromInit", "EXPERT CAT_ODE", "current rotation from the initial one");
  // The second list holds defaults for the last parameters: here only abs_pos has one, so init
  // must be given.
  reg.Method(&VEBody::Translate, "Translate", "BUTTON DYN1 CAT_ODE",
             "move body given distance (can select multiple and operate on all at once)", {"dx", "dy", "dz", "init", "abs_pos"}, {"false"});
  reg.Method(&VEBody::MoveDirDistAxis, "MoveDirDistAxis", "BUTTON DYN1 CAT_ODE",
             "move body the given distance in the direction of the current rotation turned by the given axis and angle (direction 0 = positive X)",
             {"dist", "x_ax", "y_ax", "z_ax", "rot"}, {"0", "1", "0", "0"});
  reg.Method(&VEBody::MoveDirDistEuler, "MoveDirDistEuler", "BUTTON DYN1 CAT_ODE",
             "move body the given distance in the direction of the current rotation turned by the given Euler angles",
             {"dist", "euler_x", "euler_y", "euler_z"}, {"0", "0", "0"});
  reg.Method(&VEBody::Scale, "Scale", "BUTTON DYN1 CAT_ODE", "scale size of body -- a zero or negative sy or sz uses sx", {"sx", "sy", "sz"});
  reg.Method(&VEBody::RotateAxis, "RotateAxis", "BUTTON DYN1 CAT_ODE",
             "rotate body around the given axis by the given angle (radians)", {"x_ax", "y_ax", "z_ax", "rot", "init", "abs_rot"}, {"false"});
  reg.Method(&VEBody::RotateEuler, "RotateEuler", "BUTTON DYN1 CAT_ODE",
             "rotate body using the given Euler angles (radians)", {"euler_x", "euler_y", "euler_z", "init", "abs_rot"}, {"false"});
  reg.Method(&VEBody::RotateEulerZXZ, "RotateEulerZXZ", "BUTTON DYN1 CAT_ODE",
             "rotate body using ZXZ Euler angles (radians)", {"alpha", "beta", "gamma", "init", "abs_rot"}, {"false"});
  reg.Method(&VEBody::RotateEulerYXY, "RotateEulerYXY", "BUTTON DYN1 CAT_ODE",
             "rotate body using YXY Euler angles (radians)", {"alpha", "beta", "gamma", "init", "abs_rot"}, {"false"});
  reg.Method(&VEBody::AddForce, "AddForce", "BUTTON CAT_ODE",
             "add a force (or a torque) to the body for the next step, in world or (rel) body coordinates",
             {"fx", "fy", "fz", "torque", "rel"}, {"false", "false"});
  reg.Method(&VEBody::AddForceAtPos, "AddForceAtPos", "BUTTON CAT_ODE",
             "add a force at a position for the next step, each in world or body coordinates",
             {"fx", "fy", "fz", "px", "py", "pz", "rel_force", "rel_pos"}, {"false", "false"});
  reg.Method(&VEBody::SnapPosToGrid, "SnapPosToGrid", "BUTTON DYN1 CAT_ODE",
             "snap the position of the body to the grid (init or current)", {"grid_size", "init_pos"}, {"0.05", "true"});
  reg.Method(&VEBody::CopyColorFrom, "CopyColorFrom", "BUTTON DROP1 DYN1 CAT_ODE", "copy color and texture settings from another body", {"cpy_fm"});
  reg.Method(&VEBody::SetLinearDamping, "SetLinearDamping", "CAT_ODE", "set the body's linear damping", {"ldamp"});
  reg.Method(&VEBody::SetAngularDamping, "SetAngularDamping", "CAT_ODE", "set the body's angular damping", {"adamp"});
  reg.Method(&VEBody::SetLinearDampingThreshold, "SetLinearDampingThreshold", "CAT_ODE", "set the linear damping threshold", {"lthresh"});
  reg.Method(&VEBody::SetAngularDampingThreshold, "SetAngularDampingThreshold", "CAT_ODE", "set the angular damping threshold", {"athresh"});
  reg.Method(&VEBody::SetMaxAngularSpeed, "SetMaxAngularSpeed", "CAT_ODE", "set the maximum angular speed", {"maxaspeed"});
  reg.Method(&VEBody::SetFiniteRotationMode, "SetFiniteRotationMode", "CAT_ODE", "0 = infinitesimal, 1 = finite orientation update", {"rotmode"});
  reg.Method(&VEBody::SetFiniteRotationAxis, "SetFiniteRotationAxis", "CAT_ODE", "set the finite rotation axis", {"xr", "yr", "zr"});
  reg.Method(&VEBody::SetGravityMode, "SetGravityMode", "CAT_ODE", "1 = gravity affects the body, 0 = not", {"mode"});
}

namespace {
// The class keeps its ODE handles as void*. These casts give them back their ODE types and pass
// null through as null.
inline dBodyID BID(void* p) { return static_cast<dBodyID>(p); }
inline dGeomID GID(void* p) { return static_cast<dGeomID>(p); }
inline dJointID JID(void* p) { return static_cast<dJointID>(p); }
inline bool Fin(float v) { return std::isfinite(v); }
inline bool Fin3(const taVector3f& v) { return Fin(v.x) && Fin(v.y) && Fin(v.z); }
inline bool Size(float v) { return ve_ops::UsableSize(v); }
// The squared magnitude must exceed 1e-12, so a quaternion shorter than about 1e-6 counts as zero.
// A NaN or infinite component makes the sum non-finite and fails too.
inline bool QuatOk(const taQuaternion& q) {
  double m = q.SqMag();
  return std::isfinite(m) && m > 1e-12;
}
// ODE's capsule length is the cylinder between the caps
inline dReal CapLen(float length, float radius) { return std::max(1e-05, (double)length - 2.0 * radius); }
// mended: a NO_SHAPE body gets a point-like sphere of its mass instead of a zero record
constexpr dReal kPointRadius = 0.01;
}  // namespace

// Sets the defaults of a new body. The handles must start as null because CreateODE, DestroyODE
// and the setters take a non-null handle for a live ODE object.
void VEBody::Initialize() {
  body_id = nullptr;
  geom_id = nullptr;
  fixed_joint_id = nullptr;
  // Gives 0x0080 | 0x0004 = 0x0084: gravity acts, and init_euler rather than init_rot is the
  // source of the initial rotation.
  flags = (BodyFlags)(GRAVITY_ON | EULER_ROT);
  init_rel = false;
  rel_pos = 0.0f;
  rel_euler = 0.0f;
  rel_lin_vel = 0.0f;
  rel_ang_vel = 0.0f;
  init_pos = 0.0f;
  init_euler = 0.0f;
  init_lin_vel = 0.0f;
  init_ang_vel = 0.0f;
  cur_pos = 0.0f;
  cur_euler = 0.0f;
  cur_lin_vel = 0.0f;
  cur_ang_vel = 0.0f;
  shape = CAPSULE;
  mass = 1.0f;
  radius = 0.2f;
  length = 1.0f;
  long_axis = LONG_X;
  box = 1.0f;
  set_color = true;
  color.Set(0.2f, 0.2f, 0.5f, 0.5f);
  color.QuantizeFloats();
  phong_color.specular = 0.0f;   // plain bodies are matte
  created_shape = NO_SHAPE;
  // Zero matches no LongAxis value, so the first edit of a capsule or cylinder outside loading
  // counts as an axis change and applies the turn to cur_quat.
  created_long_axis = (LongAxis)0;
  prv_pos = 0.0f;
  // NaN compares unequal to everything, itself included, so the first CurFromODE cannot mistake
  // these for a converted orientation.
  forms_of_[0] = forms_of_[1] = forms_of_[2] = forms_of_[3] = std::nan("");
  forms_key_ = -1;
}

// Copying is driven by the registered type information, so a new member has to be registered above
// to take part in it, and its options matter here.
void VEBody::Copy_(const VEBody& cp) {
  TypeDef* td = StatTypeDef();
  td->CopyOnlySameType(this, &cp);
}

// The ODE objects are released before the base class cuts its links, and DestroyODE may run again
// later without effect because it clears the handles.
void VEBody::CutLinks() {
  DestroyODE();
  inherited::CutLinks();
}

VEWorld* VEBody::GetWorld() { return GetMyOwner<VEWorld>(); }
// Null when the body has no owning world, as GetObjSpaceID is without an owning object. Callers
// test for this before they create anything in ODE.
void* VEBody::GetWorldID() { VEWorld* w = GetWorld(); return w ? w->world_id : nullptr; }
VEObject* VEBody::GetObject() { return GetMyOwner<VEObject>(); }
void* VEBody::GetObjSpaceID() { VEObject* o = GetObject(); return o ? o->space_id : nullptr; }
// Compares what Init_Shape last recorded with the present settings. It covers the kind of shape
// and the FM_FILE state but not sizes: a changed radius still counts as current.
bool VEBody::IsCurShape() const {
  return created_shape == shape && HasBodyFlag(CUR_FM_FILE) == HasBodyFlag(FM_FILE);
}

// Gatekeeper for values about to enter ODE: init_vals selects the init_ or the cur_ set. Sizes,
// mass, damping and the finite rotation axis are checked in both cases. The first problem is
// reported and gives false, and callers then leave without writing, so the ODE body keeps its last
// good state.
bool VEBody::CheckODEValues(const char* fun, bool init_vals) const {
  bool ok = true;
  switch (shape) {
    case SPHERE:
      ok = Size(radius);
      break;
    case CAPSULE: case CYLINDER:
      ok = Size(radius) && Size(length);
      // Only these two shapes have a long axis, so a value outside 1 to 3 is let through for the
      // others.
      if (TestError(long_axis < LONG_X || long_axis > LONG_Z, fun, "long_axis must be LONG_X, LONG_Y or LONG_Z, not:",
                    taString((int)long_axis)))
        return false;
      break;
    case BOX:
      ok = Size(box.x) && Size(box.y) && Size(box.z);
      break;
    case NO_SHAPE:
      break;
    default:
      return !TestError(true, fun, "unknown shape:", taString((int)shape));
  }
  if (TestError(!ok, fun, "body sizes (radius, length or box) must be numbers from 1e-6 to 1e9 -- the ODE body is left as it was"))
    return false;
  // The test is written as the negation of a good mass, so NaN is refused along with zero,
  // negative and infinite values.
  if (TestError(!(Fin(mass) && mass > 0.0f), fun, "mass must be positive and finite, not:", taString(mass),
                "-- the ODE body is left as it was"))
    return false;
  const taVector3f& p = init_vals ? init_pos : cur_pos;
  const taVector3f& lv = init_vals ? init_lin_vel : cur_lin_vel;
  const taVector3f& av = init_vals ? init_ang_vel : cur_ang_vel;
  const taQuaternion& q = init_vals ? init_quat : cur_quat;
  if (TestError(!(ve_ops::UsableCoords(p) && Fin3(lv) && Fin3(av)), fun, init_vals ? "initial" : "current",
                "position and velocities must be finite numbers (positions within 1e9) -- use Reset on the world after a numerical blow-up"))
    return false;
  if (TestError(!QuatOk(q), fun, init_vals ? "initial" : "current",
                "rotation is not a usable rotation (zero or not finite)"))
    return false;
  if (TestError(damp.on && !(Fin(damp.lin) && Fin(damp.lin_thr) && Fin(damp.ang) && Fin(damp.ang_thr) && Fin(damp.ang_speed)),
                fun, "damping values must be finite numbers"))
    return false;
  if (TestError(finite_rotation.on && !Fin3(finite_rotation.axis), fun, "finite rotation axis must be finite numbers"))
    return false;
  return true;
}

// Returns true for a body that is OFF although there is then no ODE body, so callers must test
// body_id and not rely on the result alone. An existing body is kept, which makes repeated calls
// harmless.
bool VEBody::CreateODE() {
  if (HasBodyFlag(OFF)) { DestroyODE(); return true; }
  if (body_id) return true;
  dWorldID wid = static_cast<dWorldID>(GetWorldID());
  if (TestError(!wid, "CreateODE", "no valid world id -- cannot create body!")) return false;
  body_id = dBodyCreate(wid);
  if (TestError(!body_id, "CreateODE", "could not create body!")) return false;
  return true;
}

// The geometry goes first, while the body it is attached to still exists. Destroying a body in ODE
// only detaches its joints, so the fixed joint has to be destroyed separately. Each handle is
// cleared at once, so a second call does nothing.
void VEBody::DestroyODE() {
  if (geom_id) { dGeomDestroy(GID(geom_id)); geom_id = nullptr; }
  if (body_id) { dBodyDestroy(BID(body_id)); body_id = nullptr; }
  if (fixed_joint_id) { dJointDestroy(JID(fixed_joint_id)); fixed_joint_id = nullptr; }
}

// Puts the body into its initial state, building the ODE objects if needed. It can be called
// repeatedly: body and joint are reused, while the geometry is rebuilt each time.
void VEBody::Init() {
  VEWorld::last_to_set_ode = this;
  // Comes before the OFF test so that the init_ values are refreshed even for a body that is
  // switched off, as other bodies may be placed relative to them.
  GetInitFromRel();
  if (HasBodyFlag(OFF)) { DestroyODE(); return; }
  // Checked before the first write, so a bad value leaves the earlier ODE state whole instead of
  // half updated.
  if (!CheckODEValues("Init", true)) return;
  if (!body_id) CreateODE();
  if (!body_id) return;
  if (TestError(!GetWorldID(), "Init", "no valid world id -- cannot create stuff!")) return;
  // The order matters. Position comes first and attaches the fixed joint, rotation follows, and
  // Init_Velocity then makes that joint remember the pose. Moving the velocity step up would fix
  // the body in an outdated pose.
  Init_Shape();
  Init_Pos();
  Init_Rotation();
  Init_Velocity();
  Init_Mass();
  Init_FiniteRotation();
  Init_Gravity();
  Init_Damping();
  SigEmitUpdated();
}

// Replaces the collision geometry with one for the present shape and sizes. Geometry is created in
// the owning object's space, so a body without such a space gets none.
void VEBody::Init_Shape() {
  dSpaceID sid = static_cast<dSpaceID>(GetObjSpaceID());
  if (TestError(!sid, "CreateODE", "no valid space id -- cannot create body geom!")) return;
  // Repeated because this method can be called on its own. It runs before the old geometry is
  // destroyed, so unusable sizes leave the old one in place.
  if (shape != NO_SHAPE && !HasBodyFlag(NO_COLLIDE) && !CheckODEValues("CreateODE", true)) return;
  if (geom_id) { dGeomDestroy(GID(geom_id)); geom_id = nullptr; }
  // Having no geometry is the finished state here, so the shape is still recorded as built.
  // Otherwise IsCurShape would stay false for a NO_COLLIDE body.
  if (shape == NO_SHAPE || HasBodyFlag(NO_COLLIDE)) {
    created_shape = shape;
    SetBodyFlagState(CUR_FM_FILE, HasBodyFlag(FM_FILE));
    return;
  }
  dGeomID g = nullptr;
  switch (shape) {
    case SPHERE: g = dCreateSphere(sid, radius); break;
    // ODE wants the length without the caps: length 1 and radius 0.2 give a cylinder of 0.6. A
    // length of exactly twice the radius would give zero, which CapLen raises to 1e-05.
    case CAPSULE: g = dCreateCapsule(sid, radius, CapLen(length, radius)); break;
    case CYLINDER: g = dCreateCylinder(sid, radius, length); break;
    case BOX: g = dCreateBox(sid, box.x, box.y, box.z); break;
    default: break;
  }
  geom_id = g;
  if (TestError(!g, "CreateODE", "could not create body geom!")) return;
  created_shape = shape;
  SetBodyFlagState(CUR_FM_FILE, HasBodyFlag(FM_FILE));
  // Once attached, the geometry follows the body's position and rotation, so the pose has to be
  // written to the body alone.
  if (body_id) dGeomSetBody(g, BID(body_id));
  // The cast fixes which pointer type is stored behind the void*. Code that reads the geom data
  // must cast back to taBase* first, since a VEBody* need not have the same address.
  dGeomSetData(g, static_cast<taBase*>(this));
}

// Resizes the live geometry without rebuilding it. A length that is not finite or not positive is
// ignored silently. Mass and inertia stay as they were until Init_Mass runs.
void VEBody::SetLength(float len) {
  if (!std::isfinite(len) || len <= 0.0f) return;
  length = len;
  // If shape was changed since the last build, the geometry is still of the old kind and the
  // capsule or cylinder call would be wrong for it. The new length is kept for the next
  // Init_Shape.
  if (!geom_id || created_shape != shape) return;
  if (shape == CAPSULE) dGeomCapsuleSetParams(GID(geom_id), radius, CapLen(length, radius));
  else if (shape == CYLINDER) dGeomCylinderSetParams(GID(geom_id), radius, length);
}

// Does nothing without an ODE body or when the state is already right. Going back to dynamic makes
// ODE use the mass set earlier again.
void VEBody::SetKinematic(bool on) {
  if (!body_id) return;
  dBodyID b = BID(body_id);
  if (on == (dBodyIsKinematic(b) != 0)) return;
  if (on) dBodySetKinematic(b); else dBodySetDynamic(b);
}

// Sets the position and also manages the fixed joint, which must exist exactly while the FIXED
// flag is set. cur_pos is updated even when there is no ODE body.
void VEBody::Init_Pos() {
  cur_pos = init_pos;
  if (!body_id) return;
  dBodySetPosition(BID(body_id), init_pos.x, init_pos.y, init_pos.z);
  // A body that was FIXED before loses its joint here; otherwise it would stay held after the flag
  // is cleared.
  if (!HasBodyFlag(FIXED)) {
    if (fixed_joint_id) { dJointDestroy(JID(fixed_joint_id)); fixed_joint_id = nullptr; }
    return;
  }
  if (!fixed_joint_id) {
    dWorldID wid = static_cast<dWorldID>(GetWorldID());
    if (TestError(!wid, "Init", "no valid world id -- cannot create stuff!")) return;
    // With no joint group the joint lives until it is destroyed explicitly, here or in DestroyODE.
    fixed_joint_id = dJointCreateFixed(wid, nullptr);
  }
  // A null second body attaches the joint to the static environment. The pose it holds is not set
  // here but by dJointSetFixed in Init_Velocity, after the rotation is in place.
  dJointAttach(JID(fixed_joint_id), BID(body_id), nullptr);
}

// The factor -1 goes from the plain rotation to the one ODE holds, and +1 in UpdateCurRotFmQuat
// goes back. The plain value must be saved in cur_quat_raw before the turn is applied.
void VEBody::CurRotFromInit() {
  cur_quat = init_quat;
  cur_quat_raw = cur_quat;
  ve_ops::LongAxisTurn(this, cur_quat, -1.0);
}

namespace {
// arctangent to float precision (relative error about 1e-7): octant reduction, then the odd
// polynomial of the classic single-precision library; a fifth of libm's cost, which matters
// as every body converts its orientation after every step
inline float FastAtan(float x) {
  // Arctangent is odd, so the sign is taken off here and put back on return, and the reduction
  // below deals with positive x only.
  float sgn = x < 0.0f ? -1.0f : 1.0f;
  x *= sgn;
  float y = 0.0f;
  // The limits are the tangents of 3/8 pi and 1/8 pi. Above the first, atan(x) = pi/2 +
  // atan(-1/x); between them, atan(x) = pi/4 + atan((x-1)/(x+1)). For x = 10 the polynomial gets
  // -0.1 and returns about -0.0997, giving 1.4711. In each case its argument stays within about
  // 0.4142.
  if (x > 2.414213562373095f) { y = 1.5707963267948966f; x = -1.0f / x; }
  else if (x > 0.4142135623730950f) { y = 0.7853981633974483f; x = (x - 1.0f) / (x + 1.0f); }
  float z = x * x;
  y += (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) * z * x + x;
  return sgn * y;
}
// the quadrants and signed zeros as std::atan2 has them
inline float FastAtan2(float y, float x) {
  constexpr float pi = 3.14159265358979f;
  if (x > 0.0f) return FastAtan(y / x);
  // The quotient loses the quadrant, so half a turn is added by the sign of y: y = 1, x = -1 gives
  // -pi/4 + pi = 3/4 pi. signbit also tells -0 from 0, which a plain comparison would not.
  if (x < 0.0f) return FastAtan(y / x) + (std::signbit(y) ? -pi : pi);
  if (y != 0.0f) return y > 0.0f ? 0.5f * pi : -0.5f * pi;
  return std::signbit(x) ? (std::signbit(y) ? -pi : pi) : y;
}
// Uses asin(s) = atan2(s, sqrt(1 - s*s)). The max keeps rounding from putting a negative number
// under the root.
inline float FastAsin(float s) {   // s in -1 .. 1
  return FastAtan2(s, std::sqrt(std::max(0.0f, 1.0f - s * s)));
}

// cur_rot and cur_euler from one normalisation, with the toolkit's conventions (axis and
// angle in 0 .. pi; Euler X, then Y, then Z about fixed axes), in float trigonometry since
// the forms are floats: this runs for every body after every step
void QuatForms(const taQuaternion& q0, taAxisAngle& aa, taVector3f& e) {
  double m = std::sqrt(q0.SqMag());
  double w = 1.0, x = 0.0, y = 0.0, z = 0.0;
  // Working on a normalised copy keeps a slightly drifted quaternion from distorting the angles. A
  // zero quaternion falls back to the identity set above instead of dividing by zero.
  if (m > 0.0) { w = q0.w / m; x = q0.x / m; y = q0.y / m; z = q0.z / m; }
  e.x = FastAtan2((float)(2.0 * (w * x + y * z)), (float)(1.0 - 2.0 * (x * x + y * y)));
  // Near a quarter turn about Y, rounding can push this value just past 1, where an arcsine is
  // undefined, so it is clamped first.
  e.y = FastAsin(std::clamp((float)(2.0 * (w * y - z * x)), -1.0f, 1.0f));
  e.z = FastAtan2((float)(2.0 * (w * z + x * y)), (float)(1.0 - 2.0 * (y * y + z * z)));
  // A quaternion and its negative are the same rotation. Choosing the one with w >= 0 keeps the
  // angle within 0 to pi. The Euler angles need no such step, as they use products in which both
  // signs cancel.
  if (w < 0.0) { w = -w; x = -x; y = -y; z = -z; }
  double s = std::sqrt(x * x + y * y + z * z);
  // Without a rotation the axis is undefined and the division would fail, so Z with angle 0 is
  // used.
  if (s < 1e-12) { aa.SetXYZR(0.0f, 0.0f, 1.0f, 0.0f); return; }
  // s and w are the sine and cosine of half the angle, hence the factor 2. With w = z = 0.7071 the
  // axis is (0,0,1) and the angle 2 * pi/4 = pi/2, matching e.z above.
  aa.SetXYZR((float)(x / s), (float)(y / s), (float)(z / s), 2.0f * FastAtan2((float)s, (float)w));
}
}  // namespace

// Derives cur_rot, cur_euler and cur_quat_raw from cur_quat and notes what they were derived from,
// so that CurFromODE can skip the work for a body that has not turned. Call it after changing
// cur_quat directly.
void VEBody::UpdateCurRotFmQuat() {
  forms_of_[0] = cur_quat.w; forms_of_[1] = cur_quat.x; forms_of_[2] = cur_quat.y; forms_of_[3] = cur_quat.z;
  // Shape and axis decide the long-axis turn, so they are part of the cache key. long_axis is
  // below 8, which keeps the pairs apart: CAPSULE with LONG_X gives 1 * 8 + 1 = 9. The starting
  // value -1 matches no valid pair.
  forms_key_ = (int)shape * 8 + (int)long_axis;
  QuatForms(cur_quat, cur_rot, cur_euler);
  cur_quat_raw.Set(cur_quat.w, cur_quat.x, cur_quat.y, cur_quat.z);   // plain values: this runs every step
  ve_ops::LongAxisTurn(this, cur_quat_raw, +1.0);
}

// Reads cur_quat_raw, not cur_quat. The initial rotation excludes the long-axis turn, and
// CurRotFromInit would otherwise add that turn a second time.
void VEBody::InitRotFromCur() {
  init_quat = cur_quat_raw;
  init_quat.ToAxisAngle(init_rot);
  init_quat.ToEulerVec(init_euler);
}

void VEBody::Init_Rotation() {
  CurRotFromInit();
  // These forms include the long-axis turn, so a capsule along X with no initial rotation still
  // shows a non-zero cur_rot.
  cur_quat.ToAxisAngle(cur_rot);
  cur_quat.ToEulerVec(cur_euler);
  CurToODE_Rotation();
}

// Must run after Init_Pos and Init_Rotation. A FIXED body gets zero velocity in ODE, whatever its
// init_ values say, although the cur_ fields still take them over.
void VEBody::Init_Velocity() {
  cur_lin_vel = init_lin_vel;
  cur_ang_vel = init_ang_vel;
  if (!body_id) return;
  if (HasBodyFlag(FIXED)) {
    dBodySetLinearVel(BID(body_id), 0, 0, 0);
    dBodySetAngularVel(BID(body_id), 0, 0, 0);
    // ODE records the present pose as the one to hold, so the joint must already be attached and
    // the body in its final place.
    if (fixed_joint_id) dJointSetFixed(JID(fixed_joint_id));
  } else {
    dBodySetLinearVel(BID(body_id), init_lin_vel.x, init_lin_vel.y, init_lin_vel.z);
    dBodySetAngularVel(BID(body_id), init_ang_vel.x, init_ang_vel.y, init_ang_vel.z);
  }
}

// Gives ODE the total mass and lets it work out the inertia from shape and sizes. Values are
// checked again because this can be called without Init.
void VEBody::Init_Mass() {
  if (HasBodyFlag(OFF)) return;
  if (!body_id) CreateODE();
  if (!body_id) return;
  if (!CheckODEValues("Init_Mass", true)) return;
  dMass m;
  dMassSetZero(&m);
  switch (shape) {
    // The inertia of a solid sphere is 0.4 * mass * radius^2, so mass 1 and radius 0.2 give 0.016
    // about each axis.
    case SPHERE: dMassSetSphereTotal(&m, mass, radius); break;
    // mended: in the body's own frame the geometry always lies along Z (the long-axis turn
    // puts it along long_axis in the world), so the mass must lie along Z (3) too
    case CAPSULE: dMassSetCapsuleTotal(&m, mass, 3, radius, CapLen(length, radius)); break;
    case CYLINDER: dMassSetCylinderTotal(&m, mass, 3, radius, length); break;
    case BOX: dMassSetBoxTotal(&m, mass, box.x, box.y, box.z); break;
    // ODE needs a positive mass and an invertible inertia even for a body without shape. With mass
    // 1 the small sphere gives 0.4 * 1 * 0.0001 = 0.00004, tiny but not zero.
    case NO_SHAPE: dMassSetSphereTotal(&m, mass, kPointRadius); break;
  }
  dBodySetMass(BID(body_id), &m);
}

void VEBody::Init_FiniteRotation() {
  // Mode 0 is written explicitly, so a body that used finite rotation before returns to the fast
  // update at the next Init.
  if (!finite_rotation.on) { SetFiniteRotationMode(0); return; }
  SetFiniteRotationMode(1);
  const taVector3f& a = finite_rotation.axis;
  if (a.x != 0.0f || a.y != 0.0f || a.z != 0.0f) SetFiniteRotationAxis(a.x, a.y, a.z);
}

// Applies the flag anew at each Init, which replaces a mode set directly through SetGravityMode in
// between.
void VEBody::Init_Gravity() { SetGravityMode(HasBodyFlag(GRAVITY_ON) ? 1 : 0); }

void VEBody::Init_Damping() {
  if (!damp.on) return;
  SetLinearDamping(damp.lin);
  SetLinearDampingThreshold(damp.lin_thr);
  SetAngularDamping(damp.ang);
  SetAngularDampingThreshold(damp.ang_thr);
  SetMaxAngularSpeed(damp.ang_speed);
}

// Sends pose and velocities but not shape, mass or damping, for which the Init_ methods are
// needed. The cur_ values are checked together first, so either the whole set is sent or none of
// it.
void VEBody::CurToODE() {
  if (!body_id || !GetWorldID()) return;
  VEWorld::last_to_set_ode = this;
  if (!CheckODEValues("CurToODE", false)) return;
  CurToODE_Pos();
  CurToODE_Rotation();
  CurToODE_Velocity();
}

void VEBody::CurToODE_Pos() {
  if (!body_id || !ve_ops::UsableCoords(cur_pos)) return;
  dBodySetPosition(BID(body_id), cur_pos.x, cur_pos.y, cur_pos.z);
}

// Guarded separately because Init_Rotation and outside callers use it without the checks of
// CurToODE. A zero quaternion could not be normalised to a rotation.
void VEBody::CurToODE_Rotation() {
  if (!body_id || !QuatOk(cur_quat)) return;
  dQuaternion q;
  cur_quat.ToODE(q);
  dBodySetQuaternion(BID(body_id), q);
}

void VEBody::CurToODE_Velocity() {
  if (!body_id) return;
  // A FIXED body is held at rest, so cur_ velocities are not passed on; they would only work
  // against the joint.
  if (HasBodyFlag(FIXED)) {
    dBodySetLinearVel(BID(body_id), 0, 0, 0);
    dBodySetAngularVel(BID(body_id), 0, 0, 0);
    return;
  }
  if (!Fin3(cur_lin_vel) || !Fin3(cur_ang_vel)) return;
  dBodySetLinearVel(BID(body_id), cur_lin_vel.x, cur_lin_vel.y, cur_lin_vel.z);
  dBodySetAngularVel(BID(body_id), cur_ang_vel.x, cur_ang_vel.y, cur_ang_vel.z);
}

// Copies the state of the ODE body into the cur_ fields, normally after a step. updt_disp adds an
// update signal for listeners, which is off by default as this runs for each body.
void VEBody::CurFromODE(bool updt_disp) {
  if (HasBodyFlag(OFF)) return;
  if (!body_id) CreateODE();
  if (!body_id) return;
  dBodyID b = BID(body_id);
  const dReal* p = dBodyGetPosition(b);
  cur_pos.x = (float)p[0]; cur_pos.y = (float)p[1]; cur_pos.z = (float)p[2];
  const dReal* q = dBodyGetQuaternion(b);
  cur_quat.FromODE(q);
  // Resting bodies keep the same quaternion from step to step, so the costly conversion is skipped
  // for them. A changed shape or long_axis alters the key and forces it, since cur_quat_raw
  // depends on both.
  if (q[0] != forms_of_[0] || q[1] != forms_of_[1] || q[2] != forms_of_[2] || q[3] != forms_of_[3] ||
      forms_key_ != (int)shape * 8 + (int)long_axis)
    UpdateCurRotFmQuat();
  const dReal* lv = dBodyGetLinearVel(b);
  cur_lin_vel.x = (float)lv[0]; cur_lin_vel.y = (float)lv[1]; cur_lin_vel.z = (float)lv[2];
  const dReal* av = dBodyGetAngularVel(b);
  cur_ang_vel.x = (float)av[0]; cur_ang_vel.y = (float)av[1]; cur_ang_vel.z = (float)av[2];
  // a blow-up is caught in the step that makes it, before the next collision pass
  if (!(ve_ops::UsableCoords(cur_pos) && Fin3(cur_lin_vel))) {
    // The report goes to the world stepped last; when there is none, the bad values are simply
    // left in the cur_ fields, where CheckODEValues refuses them later.
    VEWorld* w = VEWorld::last_ve_stepped.ptr();
    if (w) w->BlownUp(this);
  }
  if (updt_disp) SigEmitUpdated();
}

// Lets the present pose and velocities become the starting state for the next Init. The rotation
// goes through InitRotFromCur, which leaves out the long-axis turn.
void VEBody::CurToInit() {
  init_pos = cur_pos;
  init_lin_vel = cur_lin_vel;
  init_ang_vel = cur_ang_vel;
  InitRotFromCur();
}

// Follows the chain of rel_body references from this body. The chain ends at a body whose init_rel
// is off, because such a body does not depend on its own rel_body: A to B to A is a loop only if B
// is relative too.
bool VEBody::RelLoops() const {
  return ve_ops::RefLoops(this, rel_body.ptr(), [](const VEBody* b) { return b->init_rel ? b->rel_body.ptr() : nullptr; });
}

// The flag of ref, not of this body, decides which of ref's two forms is read, since that form is
// the one its user edits.
void VEBody::RotToRel(taQuaternion& q, const VEBody* ref) const {
  if (ref->HasBodyFlag(EULER_ROT)) q.FromEulerVec(ref->init_euler);
  else q.FromAxisAngle(ref->init_rot);
}

// Recomputes the init_ values from rel_body plus the rel_ offsets, so while init_rel stays on, the
// rel_ values are the source and init_ the result. It reads ref's init_ values as they stand, so
// ref should be brought up to date first.
void VEBody::GetInitFromRel() {
  if (!init_rel) { SetBodyFlag(INIT_WAS_ABS); return; }
  VEBody* ref = rel_body.ptr();
  if (!ref) {
    TestWarning(true, "GetInitFromRel", "init_rel is on but rel_body is NULL -- no body to be relative to");
    SetBodyFlag(INIT_WAS_ABS);
    return;
  }
  // The init_ and rel_ values stay untouched here, so the body keeps its last placement while the
  // loop exists.
  if (TestError(RelLoops(), "GetInitFromRel", "the rel_body references of", name,
                "form a loop -- relative placement ignored until the loop is broken"))
    return;
  // First call after init_rel was turned on: the offsets are derived from the present absolute
  // values so that the body does not jump. With init_pos.x = 5 and ref at 3, rel_pos.x becomes 2,
  // and the sum below gives 5 again.
  if (HasBodyFlag(INIT_WAS_ABS)) {
    rel_pos = init_pos - ref->init_pos;
    rel_lin_vel = init_lin_vel - ref->init_lin_vel;
    rel_ang_vel = init_ang_vel - ref->init_ang_vel;
    taQuaternion q;
    if (HasBodyFlag(EULER_ROT)) q.FromEulerVec(init_euler);
    else q.FromAxisAngle(init_rot);
    q.Normalize();
    taQuaternion r;
    RotToRel(r, ref);
    q /= r;
    // Both forms are stored, so a later change of EULER_ROT finds the offset ready in the other
    // form.
    q.ToEulerVec(rel_euler);
    q.ToAxisAngle(rel_rot);
    ClearBodyFlag(INIT_WAS_ABS);
  }
  init_pos = ref->init_pos + rel_pos;
  init_lin_vel = ref->init_lin_vel + rel_lin_vel;
  init_ang_vel = ref->init_ang_vel + rel_ang_vel;
  taQuaternion q;
  RotToRel(q, ref);
  q.Normalize();
  // Starts from the reference rotation and adds the offset in the form this body's own flag
  // selects, which may differ from the form ref uses.
  if (HasBodyFlag(EULER_ROT)) q.RotateEuler(rel_euler.x, rel_euler.y, rel_euler.z);
  else q.RotateAxis(rel_rot.x, rel_rot.y, rel_rot.z, rel_rot.rot);
  q.ToEulerVec(init_euler);
  q.ToAxisAngle(init_rot);
}

// Must be called before a reference body is moved: UpdateCurFromRel takes the difference between
// cur_ and prv_ as the movement to follow.
void VEBody::SaveCurAsPrv() {
  prv_quat = cur_quat;
  prv_pos = cur_pos;
}

// Carries this body along as if bolted to rel_body: first the shift, then the turn about the new
// centre of ref. If ref goes from (0,0,0) to (1,0,0) and makes a half turn about Z, a body at
// (2,0,0) shifts to (3,0,0), its offset (2,0,0) becomes (-2,0,0), and it ends at (-1,0,0).
void VEBody::UpdateCurFromRel() {
  VEBody* ref = rel_body.ptr();
  if (!init_rel || !ref || RelLoops()) return;
  cur_pos += ref->cur_pos - ref->prv_pos;
  // The turn ref made since SaveCurAsPrv: its current rotation with the previous one taken out.
  taQuaternion d = ref->cur_quat / ref->prv_quat;
  taVector3f v = cur_pos - ref->cur_pos;
  d.RotateVec(v);
  cur_pos = ref->cur_pos + v;
  cur_quat = d * cur_quat;
  // The derived forms must be fresh before UpdateAfterEdit, which may rebuild cur_quat from
  // cur_quat_raw and sends the pose to ODE.
  UpdateCurRotFmQuat();
  UpdateAfterEdit();
}

// Brings dependent values in line after an edit, then sends the current state to ODE. It does not
// rebuild geometry or mass; Init does that.
void VEBody::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  softness.UpdateAfterEdit_impl();   // its clamps, whichever object the edit was made on
  // The caps alone take up twice the radius. With radius 0.5 and length 0.8, the caps need 1.0, so
  // length is raised to 2.2 * 0.5 = 1.1, leaving a cylinder of 0.1 between them.
  if (shape == CAPSULE && 2.0f * radius > length) {
    TestWarning(true, "", "capsule length must be > 2 * radius!");
    length = 2.2f * radius;
  }
  // Has to precede the conversion below, because it may rewrite init_euler and init_rot, from
  // which init_quat is made.
  GetInitFromRel();
  // EULER_ROT picks the form that counts as the source; the other is overwritten. Code that
  // changes init_quat itself must therefore write both forms back first, as the rotate methods do.
  if (HasBodyFlag(EULER_ROT)) {
    init_quat.FromEulerVec(init_euler);
    init_quat.Normalize();
    init_quat.ToAxisAngle(init_rot);
  } else {
    init_quat.FromAxisAngle(init_rot);
    init_quat.Normalize();
    init_quat.ToEulerVec(init_euler);
  }
  // cur_quat still contains the turn for the old axis. Starting again from cur_quat_raw and
  // applying the new turn avoids stacking the two. During loading cur_quat is left alone and just
  // the axis is recorded.
  if (!taMisc::is_loading && (shape == CAPSULE || shape == CYLINDER) && long_axis != created_long_axis) {
    cur_quat = cur_quat_raw;
    ve_ops::LongAxisTurn(this, cur_quat, -1.0);
  }
  created_long_axis = long_axis;
  CurToODE();
}

// a transform of one body may move the bodies placed relative to it
void VEBody::Translate(float dx, float dy, float dz, bool init, bool abs_pos) {
  // obj may be null for a body without an owner; then no related bodies are updated.
  VEObject* obj = GetObject();
  bool rels = obj && obj->auto_updt_rels;
  taVector3f d(dx, dy, dz);
  if (init) {
    if (abs_pos) init_pos = d; else init_pos += d;
  } else {
    // The old pose must be saved before cur_pos changes, or the related bodies would see no
    // movement to follow. The init branch needs no such record, since the offsets are kept in the
    // rel_ values.
    if (rels) obj->SaveCurAsPrv();
    if (abs_pos) cur_pos = d; else cur_pos += d;
  }
  UpdateAfterEdit();
  if (rels) { if (init) obj->UpdateInitToRels(); else obj->UpdateCurToRels(); }
}

// A zero vector has no direction and cannot define a rotation. The rotation is then refused as a
// whole and nothing changes.
bool VEBody::RotAxisOk(float x, float y, float z, const char* fun) const {
  return !TestError(x == 0.0f && y == 0.0f && z == 0.0f, fun, "must specify a non-zero axis!");
}

namespace {
// mended: the absolute form normalises the axis, so the angle is the one asked for
void AbsAxisQuat(taQuaternion& q, float x, float y, float z, float rot) { q.FromAxisAngle(x, y, z, rot); }
}  // namespace

// Turns the initial or the current rotation, or replaces it when abs_rot is set, and then lets
// related bodies follow in the same way as Translate.
void VEBody::RotateAxis(float x_ax, float y_ax, float z_ax, float rot, bool init, bool abs_rot) {
  if (!RotAxisOk(x_ax, y_ax, z_ax, "RotateAxis")) return;
  VEObject* obj = GetObject();
  bool rels = obj && obj->auto_updt_rels;
  if (init) {
    if (abs_rot) AbsAxisQuat(init_quat, x_ax, y_ax, z_ax, rot);
    else init_quat.RotateAxis(x_ax, y_ax, z_ax, rot);
    // Both forms must be written back before UpdateAfterEdit, which rebuilds init_quat from one of
    // them and would otherwise undo the rotation.
    init_quat.ToAxisAngle(init_rot);
    init_quat.ToEulerVec(init_euler);
  } else {
    if (rels) obj->SaveCurAsPrv();
    if (abs_rot) AbsAxisQuat(cur_quat, x_ax, y_ax, z_ax, rot);
    else cur_quat.RotateAxis(x_ax, y_ax, z_ax, rot);
    UpdateCurRotFmQuat();
  }
  UpdateAfterEdit();
  if (rels) { if (init) obj->UpdateInitToRels(); else obj->UpdateCurToRels(); }
}

namespace {
enum EulerKind { E_XYZ, E_ZXZ, E_YXY };
// Replaces q by the rotation the three angles describe, while EulerRot turns the existing q
// further. The angles are in the order the kind names, so for E_ZXZ a and c are both about Z.
void EulerSet(taQuaternion& q, EulerKind k, float a, float b, float c) {
  if (k == E_XYZ) q.FromEuler(a, b, c);
  else if (k == E_ZXZ) q.FromEulerZXZ(a, b, c);
  else q.FromEulerYXY(a, b, c);
}
void EulerRot(taQuaternion& q, EulerKind k, float a, float b, float c) {
  if (k == E_XYZ) q.RotateEuler(a, b, c);
  else if (k == E_ZXZ) q.RotateEulerZXZ(a, b, c);
  else q.RotateEulerYXY(a, b, c);
}
}  // namespace

// Generates the three Euler methods, which differ only in the angle convention. They take the same
// steps as RotateAxis: save the old pose, change the quaternion, refresh the derived forms,
// update, then let related bodies follow. No axis test is needed, since three zero angles are a
// valid rotation.
#define VEBODY_EULER_OP(FN, KIND)                                                           \
  void VEBody::FN(float a, float b, float c, bool init, bool abs_rot) {                     \
    VEObject* obj = GetObject();                                                            \
    bool rels = obj && obj->auto_updt_rels;                                                 \
    if (init) {                                                                             \
      if (abs_rot) EulerSet(init_quat, KIND, a, b, c); else EulerRot(init_quat, KIND, a, b, c); \
      init_quat.ToAxisAngle(init_rot);                                                      \
      init_quat.ToEulerVec(init_euler);                                                     \
    } else {                                                                                \
      if (rels) obj->SaveCurAsPrv();                                                        \
      if (abs_rot) EulerSet(cur_quat, KIND, a, b, c); else EulerRot(cur_quat, KIND, a, b, c); \
      UpdateCurRotFmQuat();                                                                 \
    }                                                                                       \
    UpdateAfterEdit();                                                                      \
    if (rels) { if (init) obj->UpdateInitToRels(); else obj->UpdateCurToRels(); }          \
  }
VEBODY_EULER_OP(RotateEuler, E_XYZ)
VEBODY_EULER_OP(RotateEulerZXZ, E_ZXZ)
VEBODY_EULER_OP(RotateEulerYXY, E_YXY)
#undef VEBODY_EULER_OP

void VEBody::MoveDirDistAxis(float dist, float x_ax, float y_ax, float z_ax, float rot) {
  // The plain rotation is used so that direction 0 means the body's positive X whichever long_axis
  // is chosen. The turn applies to a local copy, so the body moves without rotating.
  taQuaternion q = cur_quat_raw;
  q.RotateAxis(x_ax, y_ax, z_ax, rot);
  // The distance is laid along X and then turned: with no current rotation, dist 2 and a half turn
  // about Z give a move of (-2,0,0). A negative dist moves backwards.
  taVector3f v(dist, 0.0f, 0.0f);
  q.RotateVec(v);
  Translate(v.x, v.y, v.z, false, false);
}

void VEBody::MoveDirDistEuler(float dist, float euler_x, float euler_y, float euler_z) {
  // Works as MoveDirDistAxis does, on a copy of the plain rotation, and moves the current position
  // rather than the initial one.
  taQuaternion q = cur_quat_raw;
  q.RotateEuler(euler_x, euler_y, euler_z);
  taVector3f v(dist, 0.0f, 0.0f);
  q.RotateVec(v);
  Translate(v.x, v.y, v.z, false, false);
}

// UpdateAfterEdit may still lengthen a capsule whose caps no longer fit. Live geometry and mass
// take the new sizes when Init_Shape and Init_Mass run.
void VEBody::Scale(float sx, float sy, float sz) {
  ve_ops::ScaleShape(this, sx, sy, sz);
  UpdateAfterEdit();
}

// ODE sums forces and torques and clears them after each step, so a lasting force has to be added
// again before every step. Without an ODE body the call is ignored.
void VEBody::AddForce(float fx, float fy, float fz, bool torque, bool rel) {
  if (!body_id) return;
  dBodyID b = BID(body_id);
  if (!torque) { if (rel) dBodyAddRelForce(b, fx, fy, fz); else dBodyAddForce(b, fx, fy, fz); }
  else { if (rel) dBodyAddRelTorque(b, fx, fy, fz); else dBodyAddTorque(b, fx, fy, fz); }
}

// A force away from the centre of mass also turns the body: (0,0,1) applied at (2,0,0) from the
// centre adds the torque (0,-2,0). The two flags choose world or body coordinates separately for
// the force and for the point, hence the four ODE calls.
void VEBody::AddForceAtPos(float fx, float fy, float fz, float px, float py, float pz, bool rel_force, bool rel_pos_) {
  if (!body_id) return;
  dBodyID b = BID(body_id);
  if (!rel_force && !rel_pos_) dBodyAddForceAtPos(b, fx, fy, fz, px, py, pz);
  else if (rel_force && !rel_pos_) dBodyAddRelForceAtPos(b, fx, fy, fz, px, py, pz);
  else if (!rel_force) dBodyAddForceAtRelPos(b, fx, fy, fz, px, py, pz);
  else dBodyAddRelForceAtRelPos(b, fx, fy, fz, px, py, pz);
}

void VEBody::SnapPosToGrid(float grid_size, bool init_pos_) {
  // A reference, so the snapped coordinates go straight into the chosen member. Nothing is sent to
  // ODE here; that takes Init for the initial position or CurToODE for the current one.
  taVector3f& p = init_pos_ ? init_pos : cur_pos;
  p.x = VEWorld::SnapVal(p.x, grid_size);
  p.y = VEWorld::SnapVal(p.y, grid_size);
  p.z = VEWorld::SnapVal(p.z, grid_size);
}

// Takes over the look but not the shape, size or object file. A null source is ignored.
void VEBody::CopyColorFrom(VEBody* cpy_fm) {
  if (!cpy_fm) return;
  set_color = cpy_fm->set_color;
  color = cpy_fm->color;
  phong_color = cpy_fm->phong_color;
  texture = cpy_fm->texture.ptr();
  UpdateAfterEdit();
}

// This and the setters below act on the live ODE body only and leave the damp settings as they
// are, so Init_Damping writes its own values over them at the next Init when damp.on is set. Calls
// without a body or with a non-finite value are ignored.
void VEBody::SetLinearDamping(float v) { if (body_id && Fin(v)) dBodySetLinearDamping(BID(body_id), v); }
void VEBody::SetAngularDamping(float v) { if (body_id && Fin(v)) dBodySetAngularDamping(BID(body_id), v); }
void VEBody::SetLinearDampingThreshold(float v) { if (body_id && Fin(v)) dBodySetLinearDampingThreshold(BID(body_id), v); }
void VEBody::SetAngularDampingThreshold(float v) { if (body_id && Fin(v)) dBodySetAngularDampingThreshold(BID(body_id), v); }
void VEBody::SetMaxAngularSpeed(float v) { if (body_id && Fin(v)) dBodySetMaxAngularSpeed(BID(body_id), v); }
// Any non-zero mode is passed on as 1, as in SetGravityMode.
void VEBody::SetFiniteRotationMode(int m) { if (body_id) dBodySetFiniteRotationMode(BID(body_id), m ? 1 : 0); }
void VEBody::SetFiniteRotationAxis(float x, float y, float z) {
  if (body_id && Fin(x) && Fin(y) && Fin(z)) dBodySetFiniteRotationAxis(BID(body_id), x, y, z);
}
// Changes ODE but not the GRAVITY_ON flag, so the effect lasts until Init_Gravity applies the flag
// again.
void VEBody::SetGravityMode(int m) { if (body_id) dBodySetGravityMode(BID(body_id), m ? 1 : 0); }

#pragma once
// VEBody: one rigid body of the virtual world, mirrored into one ODE body with one collision
// geometry (and, when FIXED, a fixed joint to the environment). It keeps shape, mass, the
// initial and current pose and velocities, relative placement to another body, and the
// appearance that the views read. ODE handles are opaque pointers here; only VEBody.cpp
// knows ODE.
//
// cur_quat is the ODE body's orientation; cur_quat_raw the user's, without the quarter
// turn that lays ODE's Z-long capsules and cylinders along long_axis.
//
// Values a user can edit are checked before they reach ODE (ODE ends the process on a bad
// size, mass or pose): sizes and mass must be positive and finite, poses finite, rotations
// non-zero; a failed check is reported and leaves the ODE body as it was.

#include "taNBase.h"
#include "taSmartRef.h"
#include "taVector3f.h"
#include "taAxisAngle.h"
#include "taQuaternion.h"
#include "taTransform.h"
#include "taColor.h"
#include "taColorPhong.h"
#include "ODEIntParams.h"
#include "VESurface.h"
#include "VETexture.h"

class VEWorld;
class VEObject;

class ODEDamping : public taOBase {
 public:
  bool on;           // use these values
  float lin;         // linear damping scale
  float lin_thr;     // linear speed above which damping applies
  float ang;         // angular damping scale
  float ang_thr;     // angular speed above which damping applies
  float ang_speed;   // maximum angular speed

  TA_SIMPLE_BASEFUNS(ODEDamping, taOBase);
 private:
  void Initialize() { on = false; lin = lin_thr = ang = ang_thr = ang_speed = 0.0f; }
  void Destroy() {}
};

class ODEFiniteRotation : public taOBase {
 public:
  bool on;           // finite (exact) orientation update
  taVector3f axis;   // (0,0,0) = full finite rotation, else partial along the axis

  TA_SIMPLE_BASEFUNS(ODEFiniteRotation, taOBase);
 private:
  void Initialize() { on = false; axis = 0.0f; }
  void Destroy() {}
};

class VEBody : public taNBase {
 public:
  enum BodyFlags {
    BF_NONE = 0,
    OFF = 0x0001,           // not in the world
    FIXED = 0x0002,         // cannot move
    EULER_ROT = 0x0004,     // rotations given as Euler angles
    PLANE2D = 0x0008,       // constrained to Z = 0 (stored only)
    FM_FILE = 0x0010,       // appearance from an Inventor file
    NO_COLLIDE = 0x0020,    // no collision geometry
    CUR_FM_FILE = 0x0040,   // FM_FILE as last built
    GRAVITY_ON = 0x0080,
    VERBOSE = 0x0100,
    INIT_WAS_ABS = 0x1000,  // the last initial values were absolute
  };
  enum Shape { SPHERE = 0, CAPSULE = 1, CYLINDER = 2, BOX = 3, NO_SHAPE = 4 };
  enum LongAxis { LONG_X = 1, LONG_Y = 2, LONG_Z = 3 };

  taString desc;
  void* body_id;            // dBodyID
  void* geom_id;            // dGeomID
  BodyFlags flags;
  bool init_rel;
  taSmartRefT<VEBody> rel_body;
  taVector3f rel_pos;
  taAxisAngle rel_rot;
  taVector3f rel_euler;
  taVector3f rel_lin_vel;
  taVector3f rel_ang_vel;
  taVector3f init_pos;
  taAxisAngle init_rot;
  taVector3f init_euler;
  taQuaternion init_quat;
  taVector3f init_lin_vel;
  taVector3f init_ang_vel;
  taVector3f cur_pos;
  taAxisAngle cur_rot;
  taVector3f cur_euler;
  taQuaternion cur_quat;
  taQuaternion cur_quat_raw;
  taVector3f cur_lin_vel;
  taVector3f cur_ang_vel;
  Shape shape;
  float mass;               // kg
  float radius;
  float length;             // whole length, caps included
  LongAxis long_axis;
  taVector3f box;
  taTransform obj_xform;
  taString obj_fname;
  bool set_color;
  taColor color;
  taColorPhong phong_color;
  VETextureRef texture;
  VESurface surface;
  ODEIntParams softness;
  ODEDamping damp;
  ODEFiniteRotation finite_rotation;
  void* fixed_joint_id;     // dJointID

  Shape created_shape;          // shape of the current geometry
  LongAxis created_long_axis;   // long_axis at the last edit (0 at creation)
  taVector3f prv_pos;           // pose saved by SaveCurAsPrv
  taQuaternion prv_quat;
  // the orientation (and shape key) from which cur_rot, cur_euler and cur_quat_raw were last
  // made: a read-back of the same orientation (fixed or resting bodies) skips the conversions
  double forms_of_[4];
  int forms_key_;

  void SetBodyFlag(int f) { flags = (BodyFlags)(flags | f); }
  void ClearBodyFlag(int f) { flags = (BodyFlags)(flags & ~f); }
  bool HasBodyFlag(int f) const { return (flags & f) != 0; }
  void SetBodyFlagState(int f, bool on) { if (on) SetBodyFlag(f); else ClearBodyFlag(f); }

  virtual VEWorld* GetWorld();
  virtual void* GetWorldID();
  virtual VEObject* GetObject();
  virtual void* GetObjSpaceID();
  bool IsCurShape() const;

  virtual bool CreateODE();
  virtual void DestroyODE();
  virtual void Init();
  virtual void SetValsToODE() { Init(); }
  virtual void Init_Shape();
  virtual void Init_Pos();
  virtual void Init_Rotation();
  virtual void Init_Velocity();
  virtual void Init_Mass();
  virtual void Init_FiniteRotation();
  virtual void Init_Gravity();
  virtual void Init_Damping();
  // a new length for a capsule or cylinder: the live geometry is resized in place, while
  // pose, velocity and mass stay (a muscle's body follows the muscle this way every step)
  void SetLength(float len);
  // a kinematic body is moved only by its owner: forces, gravity and contacts leave it be
  void SetKinematic(bool on);
  virtual void Step_pre() {}
  virtual void CurToODE();
  virtual void CurToODE_Pos();
  virtual void CurToODE_Rotation();
  virtual void CurToODE_Velocity();
  virtual void CurFromODE(bool updt_disp = false);

  virtual void GetInitFromRel();
  virtual void UpdateCurFromRel();
  virtual void SaveCurAsPrv();
  virtual void UpdateCurRotFmQuat();
  virtual void InitRotFromCur();
  virtual void CurRotFromInit();

  virtual void Translate(float dx, float dy, float dz, bool init, bool abs_pos = false);
  virtual void MoveDirDistAxis(float dist, float x_ax = 0.0f, float y_ax = 1.0f, float z_ax = 0.0f, float rot = 0.0f);
  virtual void MoveDirDistEuler(float dist, float euler_x = 0.0f, float euler_y = 0.0f, float euler_z = 0.0f);
  virtual void Scale(float sx, float sy, float sz);
  virtual void RotateAxis(float x_ax, float y_ax, float z_ax, float rot, bool init, bool abs_rot = false);
  virtual void RotateEuler(float euler_x, float euler_y, float euler_z, bool init, bool abs_rot = false);
  virtual void RotateEulerZXZ(float alpha, float beta, float gamma, bool init, bool abs_rot = false);
  virtual void RotateEulerYXY(float alpha, float beta, float gamma, bool init, bool abs_rot = false);
  virtual void AddForce(float fx, float fy, float fz, bool torque = false, bool rel = false);
  virtual void AddForceAtPos(float fx, float fy, float fz, float px, float py, float pz,
                             bool rel_force = false, bool rel_pos = false);
  virtual void CurToInit();
  virtual void SnapPosToGrid(float grid_size = 0.05f, bool init_pos = true);
  virtual void CopyColorFrom(VEBody* cpy_fm);

  virtual void SetLinearDamping(float ldamp);
  virtual void SetAngularDamping(float adamp);
  virtual void SetLinearDampingThreshold(float lthresh);
  virtual void SetAngularDampingThreshold(float athresh);
  virtual void SetMaxAngularSpeed(float maxaspeed);
  virtual void SetFiniteRotationMode(int rotmode);
  virtual void SetFiniteRotationAxis(float xr, float yr, float zr);
  virtual void SetGravityMode(int mode);

  bool GetEnabled() const override { return !HasBodyFlag(OFF); }
  void SetEnabled(bool on) override { SetBodyFlagState(OFF, !on); }
  taString GetDesc() const override { return desc; }
  void UpdateAfterEdit_impl() override;
  void CutLinks() override;

  // the sizes, mass and poses that Init would hand to ODE are usable; else reported (fun)
  bool CheckODEValues(const char* fun, bool init_vals) const;
  // the rel_body chain comes back to this body
  bool RelLoops() const;
  // the unit vector (0,0,-1) turned by cur_quat: where a camera or light on this body faces
  taVector3f CurFacing() const { taVector3f d(0.0f, 0.0f, -1.0f); cur_quat.RotateVec(d); return d; }

  TA_BASEFUNS(VEBody, taNBase);
 public:
  void Copy_(const VEBody& cp);
 protected:
  bool RotAxisOk(float x, float y, float z, const char* fun) const;
  void RotToRel(taQuaternion& q, const VEBody* ref) const;   // q from ref's init rotation form
 private:
  void Initialize();
  void Destroy() { CutLinks(); }
};

using VEBodyRef = taSmartRefT<VEBody>;

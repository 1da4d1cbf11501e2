#pragma once
// VEJoint: one ODE joint between two bodies of an object (ball, hinge, slider, universal,
// hinge-2 or fixed), with stops, motors and a position servo, and the values read back after
// every step. The ODE joint is an opaque handle here; only VEJoint.cpp knows ODE.
//
// Axes and anchors are checked before they reach ODE (a zero axis, a non-finite value or a
// joint of a body with itself ends the process inside ODE): such a joint is reported and
// left as it was.

#include "taNBase.h"
#include "taSmartRef.h"
#include "taVector3f.h"
#include "ODEIntParams.h"
#include "VEBody.h"

class VEWorld;

class VEJointStops : public taOBase {
 public:
  bool stops_on;
  float lo;          // low stop (angle or position)
  float hi;          // high stop
  float def;         // where the joint likes to be
  float bounce;      // 0 .. 1
  float def_force;   // spring toward def, added by ApplyForce

  float Range() const { return hi - lo; }
  float Scale() const { float r = Range(); return r != 0.0f ? 1.0f / r : 0.0f; }
  float Normalize(float val) const { return (val - lo) * Scale(); }
  float Project(float val) const { return lo + Range() * val; }

  TA_SIMPLE_BASEFUNS(VEJointStops, taOBase);
 private:
  void Initialize() { stops_on = true; lo = -3.1415f; hi = 3.1415f; def = 0.0f; bounce = 0.0f; def_force = 0.0f; }
  void Destroy() {}
};

class VEJointMotor : public taOBase {
 public:
  bool motor_on;
  float vel;        // target velocity
  float f_max;      // maximum force or torque
  bool servo_on;
  float trg_pos;    // servo target
  float gain;       // servo velocity = gain * (trg_pos - pos)

  void UpdateAfterEdit_impl() override;

  TA_SIMPLE_BASEFUNS(VEJointMotor, taOBase);
 private:
  void Initialize() { motor_on = false; vel = 0.0f; f_max = 1.0f; servo_on = false; trg_pos = 0.0f; gain = 0.1f; }
  void Destroy() {}
};

class ODEJointParams : public ODEIntParams {
 public:
  float no_stop_cfm;   // cfm when not at a stop
  float fudge;         // motor force reduction

  TA_SIMPLE_BASEFUNS(ODEJointParams, ODEIntParams);
 private:
  void Initialize() { no_stop_cfm = 1e-5f; fudge = 1.0f; }
  void Destroy() {}
};

class VEJoint : public taNBase {
 public:
  enum JointFlags {
    JF_NONE = 0,
    OFF = 0x0001,
    FEEDBACK = 0x0002,        // read forces, positions and velocities back
    USE_ODE_PARAMS = 0x0004,
    NO_INIT_ATTACH = 0x0008,  // AttachJoint is called by the user
  };
  enum JointType { NO_JOINT = 0, BALL = 1, HINGE = 2, SLIDER = 3, UNIVERSAL = 5, HINGE2 = 6, FIXED = 7 };

  taString desc;
  void* joint_id;           // dJointID
  JointFlags flags;
  VEBodyRef body1;
  VEBodyRef body2;
  JointType joint_type;
  taVector3f anchor;        // relative to body1's current position
  taVector3f axis;
  taVector3f axis2;
  float vis_size;
  VEJointStops stops;
  VEJointStops stops2;
  VEJointMotor motor;
  VEJointMotor motor2;
  ODEJointParams ode_params;
  ODEIntParams suspension;
  float pos;
  float pos_norm;
  float vel;
  float pos2;
  float pos2_norm;
  float vel2;
  taVector3f cur_force1;
  taVector3f cur_torque1;
  taVector3f cur_force2;
  taVector3f cur_torque2;

  JointType created_joint_type;
  double feedback[16];      // ODE's dJointFeedback: force 1, torque 1, force 2, torque 2

  void SetJointFlag(int f) { flags = (JointFlags)(flags | f); }
  void ClearJointFlag(int f) { flags = (JointFlags)(flags & ~f); }
  bool HasJointFlag(int f) const { return (flags & f) != 0; }
  void SetJointFlagState(int f, bool on) { if (on) SetJointFlag(f); else ClearJointFlag(f); }
  bool HasTwoAxes() const { return joint_type == UNIVERSAL || joint_type == HINGE2; }
  bool IsCurType() const { return created_joint_type == joint_type; }

  virtual VEWorld* GetWorld();
  virtual void* GetWorldID();
  virtual bool CreateODE();
  virtual void DestroyODE();
  virtual void Init();
  virtual void AttachJoint();
  virtual void SetValsToODE() { Init(); }
  virtual void CurFromODE(bool updt_disp = false);
  virtual void ApplyForce(float force1, float force2 = 0.0f);
  virtual void ApplyMotor(float vel1, float f_max1, float vel2 = 0.0f, float f_max2 = 0.0f);
  virtual void ApplyServo(float trg_pos1, float trg_pos2 = 0.0f);
  virtual void ApplyServoNorm(float trg_norm_pos1, float trg_norm_pos2 = 0.0f, float stop_buffer = 0.02f);
  virtual void Init_Anchor();
  virtual void Init_Stops();
  virtual void Init_Motor();
  virtual void Init_ODEParams();

  // anchor, axes and bodies are usable by ODE; else reported (fun)
  bool CheckODEValues(const char* fun) const;

  bool GetEnabled() const override { return !HasJointFlag(OFF); }
  void SetEnabled(bool on) override { SetJointFlagState(OFF, !on); }
  taString GetDesc() const override { return desc; }
  void UpdateAfterEdit_impl() override;
  void CutLinks() override;

  TA_BASEFUNS(VEJoint, taNBase);
 public:
  void Copy_(const VEJoint& cp) { StatTypeDef()->CopyOnlySameType(this, &cp); }
 protected:
  void SetParam(int param, float val);   // by joint type; nothing for the types without
  bool BodiesLive() const;               // both bodies have ODE bodies and are on
 private:
  void Initialize();
  void Destroy() { CutLinks(); }
};

using VEJointRef = taSmartRefT<VEJoint>;

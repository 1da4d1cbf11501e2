#pragma once
// VEMuscleJoint: a joint moved by antagonist lambda-model muscles instead of direct torques:
// a flexor and an extensor on the first axis, and a second pair on the second axis of
// universal and hinge-2 joints. A program sets a target angle and a co-contraction level;
// after every world step each muscle's force is computed from the joint's normalised angle,
// the summed torque is applied to the joint (it acts during the next step), and the
// co-contraction torque becomes a braking motor that stiffens the joint.

#include "VEJoint.h"
#include "VELambdaMuscle.h"

class VEMuscleJoint : public VEJoint {
 public:
  VELambdaMuscle flexor;
  VELambdaMuscle extensor;
  VELambdaMuscle flexor2;
  VELambdaMuscle extensor2;
  float targ_norm_angle;    // target normalised angle (0 = lo stop, 1 = hi stop)
  float targ_angle;         // target raw angle
  float targ_norm_angle2;   // second axis
  float targ_angle2;
  float co_contract_pct;    // current co-contraction fraction

  void Init() override;
  void CurFromODE(bool updt_disp = false) override;
  virtual void SetTargAngle(float trg_angle, float co_contract, float trg_angle2 = 0.0f);
  virtual void SetTargNormAngle(float trg_norm_angle, float co_contract, float trg_norm_angle2 = 0.0f);

  void UpdateAfterEdit_impl() override;

  TA_SIMPLE_BASEFUNS(VEMuscleJoint, VEJoint);
 private:
  void Initialize();
  void Destroy() {}
};

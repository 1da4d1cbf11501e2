#pragma once
// VELambdaMuscle: an equilibrium-point (lambda model) muscle of a muscle joint. It works on
// the joint's normalised angle (0 = lo stop, 1 = hi stop), taking the muscle length as
// linear in the angle within len_range and the moment arm as constant. The only control is
// lambda_norm, the desired length; co-contraction shortens lambda for both muscles of a
// pair. Lengths and speeds are sensed with the reflex delay: the activation uses the values
// reflex_delay_idx steps old, so the muscle pulls only once that many steps have passed
// after Init.

#include "taNBase.h"
#include "MinMaxRange.h"
#include "float_CircBuffer.h"
#include "VEBody.h"

class VELambdaMuscle : public taNBase {
 public:
  enum MuscleType {
    FLEXOR = 0,     // pulls a joint closed -- toward hi stop
    EXTENSOR = 1,   // pulls a joint open -- toward lo stop
  };

  float lambda_norm;        // normalised desired length (0-1)
  float lambda;             // desired length in muscle-length units
  float co_contract_pct;    // normalised co-contraction (0-1)
  float extra_force;        // constant force added
  MuscleType muscle_type;
  float moment_arm;         // m; negative for extensors
  MinMaxRange len_range;    // m; lengths over the joint's stop range
  float co_contract_len;    // longest extra shortening; kept below 0.95 len_range.min
  float rest_len;           // resting length (from the resting angle)
  float step_size;          // s; the world step
  float vel_damp;           // (mu, s)
  float reflex_delay;       // (d, s)
  int reflex_delay_idx;     // the reflex delay in steps, at least 1
  float m_rec_grad;         // (c) recruitment gradient
  float m_mag;              // (rho) force magnitude
  float ca_dt;              // (tau, s) calcium time constant
  float ca_dt_cmp;          // step_size / ca_dt
  float fv1, fv2, fv3, fv4; // force-velocity constants
  float passive_k;          // passive stiffness
  float len;                // current length
  float dlen;               // current rate of change of length
  float act;                // current activation
  float m_act_force;        // force from the activation, before filtering
  float m_force;            // force after the calcium filter
  float force;              // final force
  float torque;             // force * moment_arm
  float_CircBuffer len_buf;   // past lengths for the reflex delay
  float_CircBuffer dlen_buf;  // past length velocities
  VEBodyRef muscle_obj;     // a capsule or cylinder whose length follows the muscle's

  virtual float LenFmAngle(float norm_angle);
  virtual void Init(float step_sz, float rest_norm_angle, float init_norm_angle, float co_contract);
  virtual void Compute_Force(float cur_norm_angle);
  virtual void Compute_Lambda();
  virtual void SetTargAngle(float targ_norm_angle, float co_contract);

  void UpdateAfterEdit_impl() override;

  TA_SIMPLE_BASEFUNS(VELambdaMuscle, taNBase);
 private:
  float NormLenFmAngle(float norm_angle);   // (clipped length - lo) * scale
  void FollowMuscleObj();
  void Initialize();
  void Destroy() {}
};

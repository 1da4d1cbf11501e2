#pragma once
// VEHillMuscle: a Hill-type muscle: the stimulus recruits force through an exponential, a
// second-order low-pass filter (calcium kinetics, time constant tau) smooths it into M, and
// a force-velocity factor scales M into the force. Lengths and speeds are also kept for
// d_steps world steps, so that the arm can sense them with the reflex delay d.
//
// The law is computed in double. The recruitment is exp(c s) - 1, so an unstimulated muscle
// is at rest; its drive is bounded and M and dM are kept finite, so that the largest
// stimulus (8) saturates the force at its cap of 1000 instead of overflowing.

#include "VEMuscle.h"
#include "float_CircBuffer.h"

class VEHillMuscle : public VEMuscle {
 public:
  float_CircBuffer len_buf;    // past lengths, newest last
  float_CircBuffer dlen_buf;   // past speeds, newest last
  int d_steps;                 // the delay d in world steps (set by InitBuffs)
  float M;                     // the filtered force
  float dM;                    // its derivative
  float tau2;                  // tau squared (derived)
  float mu;                    // [s] dependence of the threshold length on velocity
  float c;                     // [1/m] gain of the exponential
  float rho;                   // [N] force-generating capability
  float tau;                   // [s] calcium kinetics time constant
  float d;                     // [s] reflex delay
  float f1, f2, f3, f4;        // force-velocity coefficients (f4 in s/m)
  float k;                     // [N/m] passive stiffness
  float r;                     // [m] resting length

  static constexpr float kMaxStim = 8.0f;
  static constexpr float kMaxForce = 1000.0f;

  void ContractInto(float stim, float* f) override;
  float Speed() override;
  void UpOld() override;
  void InitBuffs() override;
  float Old_Length() override { return len_buf.CircSafeEl(0); }
  float Old_Speed() override { return dlen_buf.CircSafeEl(0); }
  void UpdateAfterEdit_impl() override;

  TA_SIMPLE_BASEFUNS(VEHillMuscle, VEMuscle);
 private:
  void Initialize();
  void Destroy() {}
};

using VEHillMuscleRef = taSmartRefT<VEHillMuscle>;

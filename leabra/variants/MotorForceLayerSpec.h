#pragma once
// MotorForceLayerSpec: a grid of scalar-value unit groups mapping a body's state to a force.
// The x axis of the groups is position, the y axis velocity; each group's value is the force
// there. ReadForce averages the groups' values with a Gaussian around a point; ClampForce
// teaches a force at a point by clamping every group toward it with the same weighting.

#include "MotorForceSpec.h"
#include "RandomSpec.h"
#include "ScalarValLayerSpec.h"

class MotorForceLayerSpec : public ScalarValLayerSpec {
 public:
  static const char* clamp_pat_key;   // layer user data: the layer clamps the pattern ClampForce left

  MotorForceSpec motor_force;   // the Gaussian integration over position and velocity
  MinMaxRange pos_range;        // position values over the x axis of the unit groups
  MinMaxRange vel_range;        // velocity values over the y axis of the unit groups
  bool add_noise;               // add noise to the force read from the layer
  RandomSpec force_noise;       // distribution of the added noise

  virtual float ReadForce(LeabraLayer* lay, LeabraNetwork* net, float pos, float vel);
  virtual void ClampForce(LeabraLayer* lay, LeabraNetwork* net, float force, float pos, float vel);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Compute_BiasVal(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) override;

  TA_SIMPLE_BASEFUNS(MotorForceLayerSpec, ScalarValLayerSpec);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void InitVals(LeabraLayer* lay, float& pos, float& vel);
  void Initialize();
  void Destroy() {}
};

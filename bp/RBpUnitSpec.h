#pragma once
// RBpUnitSpec: unit spec of recurrent backpropagation (continuous time). Each time step
// moves the net input (NET_INPUT) or the activation (ACTIVATION) a fraction dt towards its
// new value, and the backward pass averages the error derivative the same way. Inputs are
// clamped hard (act = ext, the net input back-computed through the inverse sigmoid) or soft
// (ext added to the net input). Every step can be stored in the unit's buffers for the
// backward pass. The time loop itself is written in control programs.

#include "BpUnitSpec.h"
#include "RandomSpec.h"
#include "Unit.h"

class RBpUnit;

class RBpUnitSpec : public BpUnitSpec {
 public:
  enum TimeAvgType {
    ACTIVATION = 0,   // time-average the activations
    NET_INPUT = 1,    // time-average the net inputs
  };

  float dt;                  // grain of time, in [0..1]
  TimeAvgType time_avg;      // which quantity is time-averaged
  bool soft_clamp;           // input added to the net input instead of setting the activation
  bool fast_hard_clamp_net;  // net input from hard-clamped layers summed once (all inputs hard-clamped)
  float soft_clamp_gain;     // gain on the soft clamping
  bool teacher_force;        // the backward pass uses the target as the previous activation
  bool store_states;         // store each step in the unit's buffers
  RandomSpec initial_act;    // initial activation value
  bool updt_clamped_wts;     // hard-clamped units learn too (symmetric connections need it)

  void Init_Acts(Unit* u, Network* net) override;
  void Compute_Netin(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_dWt(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_Weights(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_dEdA(BpUnit* u, BpNetwork* net, int thread_no = -1) override;
  void Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no = -1) override;

  virtual void ResetStored(RBpUnit* u, BpNetwork* net, int thread_no = -1);
  virtual void Compute_ClampExt(RBpUnit* u, BpNetwork* net, int thread_no = -1);
  virtual void Compute_HardClampNet(RBpUnit* u, BpNetwork* net, int thread_no = -1);
  virtual void Compute_Act_impl(RBpUnit* u, BpNetwork* net, int thread_no = -1);

  // the net input whose squashed value is the clamped activation a (finite at the range ends)
  float InvClampNet(float a) const;

  void InitLinks() override;

  TA_BASEFUNS(RBpUnitSpec, BpUnitSpec);
 public:
  void Copy_(const RBpUnitSpec& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  // units hard-clamped to their input neither learn nor carry error
  bool HardClamped(const Unit* u) const { return u->HasExtFlag(Unit::EXT) && !soft_clamp; }
  // the sum of the connections' net input over the receiving groups whose sending layer is
  // not lesioned and (clamped) has or (!clamped) lacks EXT
  float ClampedNetin(RBpUnit* u, Network* net, bool clamped);
 private:
  void Initialize();
  void Destroy() {}
};

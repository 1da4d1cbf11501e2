#pragma once
// RBpUnit: a recurrent (continuous-time) backpropagation unit. Besides the Bp error state it
// keeps the previous time step's state (for time averaging and the backward pass) and, per
// stored time step, four parallel ring buffers of its external-input flag, target, external
// input and activation, oldest first. The buffers are only appended, reset and shifted
// together, so they share one start position and one storage size.

#include "BpUnit.h"
#include "float_CircBuffer.h"

class RBpUnit : public BpUnit {
 public:
  float da;                   // delta-activation (change in activation value)
  float ddE;                  // delta-delta-Error (change in error derivative)
  Unit::ExtType prv_ext_flag; // external input flag of the previous time step
  float prv_targ;             // previous target value
  float prv_ext;              // previous external input value
  float prv_act;              // previous activation value
  float act_raw;              // current raw activation value (before time averaging)
  float prv_net;              // previous net-input value
  float prv_dEdA;             // previous dEdA value
  float prv_dEdNet;           // previous dEdNet value
  float clmp_net;             // net input from hard-clamped input layers (with the bias weight)
  float_CircBuffer ext_flags; // external flag per stored step (as a float)
  float_CircBuffer targs;     // target per stored step
  float_CircBuffer exts;      // external input per stored step
  float_CircBuffer acts;      // activation per stored step

  // appends the current flag, target, input and activation to the buffers
  virtual void StoreState();
  // the current state becomes the previous one and the previous state is read from the
  // buffers at tick (counted from the oldest stored step); false, unchanged, beyond the
  // stored steps
  virtual bool StepBack(int tick);
  // the current state from tick and the previous one from tick - 1; false when tick is
  // beyond the stored steps (unchanged) or tick - 1 is (the current state is already restored)
  virtual bool RestoreState(int tick);
  // drops the ticks oldest entries of each buffer
  virtual void ShiftBuffers(int ticks);
  // keeps the current input as the previous one, then clears it
  void Init_InputData() override;

  void InitForBP() { prv_dEdA = prv_dEdNet = 0.0f; }
  void ResetStored(BpNetwork* net, int thread_no = -1);
  void Compute_ClampExt(BpNetwork* net, int thread_no = -1);
  void Compute_HardClampNet(BpNetwork* net, int thread_no = -1);

  static RBpUnit* FromUnit(Unit* u) {
    return u && u->InheritsFrom(StatTypeDef()) ? static_cast<RBpUnit*>(u) : nullptr;
  }

  TA_BASEFUNS(RBpUnit, BpUnit);
 public:
  void Copy_(const RBpUnit& cp);
 private:
  // the storage index of tick counted from the start position, wrapped once; -1 when it
  // lies beyond the stored steps
  int BufIdx(int tick) const;
  void Initialize();
  void Destroy() {}
};

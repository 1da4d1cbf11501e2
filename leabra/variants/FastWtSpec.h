#pragma once
// FastWtSpec: parameters of fast weights and their own learning-rate schedule. They hold
// their values for programs and future rules; no built-in rule reads them.

#include "SpecMemberBase.h"

class FastWtSpec : public SpecMemberBase {
 public:
  enum DecayMode {
    ALWAYS = 0,    // always decay all weights toward the slow weight
    SU_PROP = 1,   // decay in proportion to the sending unit's activation
    SU_THR = 2,    // decay only weights whose sending unit is below the sending threshold
  };
  float lrate;         // learning rate of the fast weights
  bool use_lrs;        // the spec's learning-rate schedule modifies cur_lrate
  float cur_lrate;     // current fast learning rate with the schedule factored in
  float decay;         // rate of decay toward the slow weight values
  bool slw_sat;        // the fast weight contributes to saturation of the slow weights
  DecayMode dk_mode;   // how the decay back to the slow weight is applied

  taString GetTypeDecoKey() const override { return "ConSpec"; }
  TA_SIMPLE_BASEFUNS(FastWtSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Defaults_init() {
    lrate = 0.05f;
    use_lrs = false;
    cur_lrate = 0.05f;
    decay = 1.0f;
    slw_sat = true;
    dk_mode = SU_THR;
  }
  void Initialize() { Defaults_init(); }
  void Destroy() {}
};

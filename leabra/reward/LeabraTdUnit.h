#pragma once
// LeabraTdUnit: a Leabra unit that remembers the previous trial for temporal-difference
// learning: its plus- and minus-phase activations and a decaying trace of plus-phase activity,
// which the reward-prediction connections learn from. The previous plus-phase activation is
// the p_act_p every Leabra unit carries.

#include "LeabraUnit.h"

class LeabraTdUnit : public LeabraUnit {
 public:
  float p_act_m;   // minus-phase activation at the end of the previous trial
  float trace;     // trace of plus-phase activations: the sending activation of TD learning

  TA_SIMPLE_BASEFUNS(LeabraTdUnit, LeabraUnit);
 private:
  void Initialize() {
    p_act_p = -0.01f;
    p_act_m = -0.01f;
    trace = 0.0f;
  }
  void Destroy() {}
};

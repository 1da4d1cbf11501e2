#pragma once
// DecaySpec: decay of activation state between trials and phases.

#include "SpecMemberBase.h"

class DecaySpec : public SpecMemberBase {
 public:
  float event;                 // share of decay of state between trials
  float phase;                 // decay between minus and plus phase (1 for CHL, 0 for the continuous-time rules)
  float phase2;                // decay after the second phase before a third

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(DecaySpec, SpecMemberBase);
 protected:
 private:
  void Initialize() {
    event = 1.0f;
    phase = 1.0f;
    phase2 = 0.0f;
    Defaults_init();
  }
  void Defaults_init() {
  }
  void Destroy() {}
};

#pragma once
// ClampDaLayerSpec: a dopamine layer whose activations are given to it as input. Each unit's
// activation is sent into the dav of every unit it projects to, every cycle or once at the
// start or the end of the plus phase, so a model or a program can impose a dopamine signal.

#include "LeabraLayerSpec.h"

class ClampDaLayerSpec : public LeabraLayerSpec {
 public:
  enum SendDaMode {
    CYCLE = 0,        // every cycle
    PLUS_START = 1,   // at the start of the plus phase
    PLUS_END = 2,     // at the end of the plus phase, before its weight change
  };
  SendDaMode send_da;   // when to send the dopamine values

  // each live unit's act into the dav of the units it sends to
  virtual void Send_Da(LeabraLayer* lay, LeabraNetwork* net);

  void Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  void PostSettle(LeabraLayer* lay, LeabraNetwork* net) override;

  TA_SIMPLE_BASEFUNS(ClampDaLayerSpec, LeabraLayerSpec);
 private:
  void Initialize() { send_da = CYCLE; }
  void Destroy() {}
};

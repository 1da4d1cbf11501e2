#pragma once
// PPTgUnitSpec: units that respond to the positive-only change of their net input since the
// end of the previous plus phase (kept in misc_1); they drive the dopamine bursts of the VTA.

#include "LeabraUnitSpec.h"

class PPTgUnitSpec : public LeabraUnitSpec {
 public:
  float d_net_gain;   // gain on the net-input delta, back into the range the activation expects
  bool clamp_act;     // activation = the gained delta itself (a linear y-dot reference signal)

  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;
  void PostSettle(LeabraUnit* u, LeabraNetwork* net) override;

  TA_SIMPLE_BASEFUNS(PPTgUnitSpec, LeabraUnitSpec);
 private:
  void Initialize() {
    d_net_gain = 1.0f;
    clamp_act = false;
  }
  void Destroy() {}
};

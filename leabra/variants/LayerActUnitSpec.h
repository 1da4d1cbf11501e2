#pragma once
// LayerActUnitSpec: the unit spec of layers whose layer spec writes the activations itself.
// Net input and activation are left alone and the unit reports no activation change, so such
// layers cost nothing per cycle and never hold settling open.

#include "LeabraUnitSpec.h"

class LayerActUnitSpec : public LeabraUnitSpec {
 public:
  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override {}
  void Compute_NetinInteg(LeabraUnit* u, LeabraNetwork* net, int thread_no) override {}
  float Compute_MaxDa(LeabraUnit* u, LeabraNetwork* net) override { return 0.0f; }
  void Compute_ApplyInhib(LeabraUnit* u, LeabraNetwork* net, float inhib_val) {}

  TA_BASEFUNS_NOCOPY(LayerActUnitSpec, LeabraUnitSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};

#pragma once
// LeabraLinUnitSpec: a purely linear unit: activation = gain * net input, clipped to the
// activation range (0 to 20 here, gain 2).

#include "LeabraUnitSpec.h"

class LeabraLinUnitSpec : public LeabraUnitSpec {
 public:
  void Compute_ActFmVm(LeabraUnit* u, LeabraNetwork* net) override;

  TA_BASEFUNS_NOCOPY(LeabraLinUnitSpec, LeabraUnitSpec);
 private:
  void Initialize();
  void Destroy() {}
};

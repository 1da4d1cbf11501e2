#pragma once
// DaModUnitSpec: kept so that projects saved with this spec type still load; its dopamine
// modulation is the da_mod member every Leabra unit spec has.

#include "LeabraUnitSpec.h"

class DaModUnitSpec : public LeabraUnitSpec {
 public:
  TA_BASEFUNS_NOCOPY(DaModUnitSpec, LeabraUnitSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};

#pragma once
// DaModUnit: kept so that networks saved with this unit type still load; dopamine modulation
// is part of every Leabra unit now, and these units behave exactly as LeabraUnit.

#include "LeabraUnit.h"

class DaModUnit : public LeabraUnit {
 public:
  TA_BASEFUNS_NOCOPY(DaModUnit, LeabraUnit);
 private:
  void Initialize() {}
  void Destroy() {}
};

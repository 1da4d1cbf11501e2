#pragma once
// LeabraUnitChans: a unit's current channel conductances. There is no excitatory field: the
// excitatory conductance is the net input times the unit spec's maximal conductance.

#include "taBase.h"

class LeabraUnitChans : public taBase {
 public:
  float l;   // leak
  float i;   // inhibitory
  float h;   // hysteresis (calcium)
  float a;   // accommodation (potassium)

  taString GetTypeDecoKey() const override { return "Unit"; }

  TA_SIMPLE_BASEFUNS(LeabraUnitChans, taBase);
 private:
  void Initialize() { l = i = h = a = 0.0f; }
  void Destroy() {}
};

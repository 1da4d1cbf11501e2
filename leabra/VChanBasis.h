#pragma once
// VChanBasis: a unit's state of the hysteresis and accommodation channels: the slowly
// integrated basis of each, its thresholded on/off state and its conductance.

#include "taBase.h"

class VChanBasis : public taBase {
 public:
  float hyst;     // hysteresis basis (a slowly integrated activation, like intracellular calcium)
  float acc;      // fast accommodation basis
  bool hyst_on;   // thresholded on/off state of the hysteresis channel
  bool acc_on;    // thresholded on/off state of the accommodation channel
  float g_h;      // hysteresis conductance
  float g_a;      // accommodation conductance

  taString GetTypeDecoKey() const override { return "Unit"; }

  TA_SIMPLE_BASEFUNS(VChanBasis, taBase);
 private:
  void Initialize() {
    hyst = acc = g_h = g_a = 0.0f;
    hyst_on = acc_on = false;
  }
  void Destroy() {}
};

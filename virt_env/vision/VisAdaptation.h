#pragma once
// VisAdaptation: how responsiveness adapts over time (adapt += up_dt * act - dn_dt * adapt).

#include "taOBase.h"

class VisAdaptation : public taOBase {
 public:
  bool on;
  float up_dt;   // growth with the input
  float dn_dt;   // decay

  TA_SIMPLE_BASEFUNS(VisAdaptation, taOBase);
 private:
  void Initialize() { on = false; up_dt = 0.3f; dn_dt = 0.1f; }
  void Destroy() {}
};

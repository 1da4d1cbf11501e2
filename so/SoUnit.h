#pragma once
// SoUnit: a self-organizing unit; act_i keeps its own activation before the layer rescales.

#include "Unit.h"

class SoUnit : public Unit {
 public:
  float act_i;   // independent activation (before layer-level rescaling)

  void Compute_AvgInAct(Network* net);

  TA_BASEFUNS(SoUnit, Unit);
 public:
  void Copy_(const SoUnit& cp) { act_i = cp.act_i; }
 private:
  void Initialize() { act_i = 0.0f; }
  void Destroy() {}
};

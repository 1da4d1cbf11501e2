#pragma once
// LeabraSRAvgCon: a Leabra connection that also accumulates sender-times-receiver activation
// products over the plus phase (sravg_s, variable 5) and the whole trial (sravg_m, 6), which
// the contrastive attractor rule learns from.

#include "LeabraCon.h"

class LeabraSRAvgCon : public LeabraCon {
 public:
  float sravg_s;   // short time-scale (plus-phase) accumulated sender * receiver product
  float sravg_m;   // medium time-scale (whole-trial) accumulated sender * receiver product

  TA_SIMPLE_BASEFUNS(LeabraSRAvgCon, LeabraCon);
 private:
  void Initialize() { sravg_s = sravg_m = 0.0f; }
  void Destroy() {}
};

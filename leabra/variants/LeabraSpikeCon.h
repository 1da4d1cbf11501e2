#pragma once
// LeabraSpikeCon: the connection of spike-based XCAL. Beside the connection averages it
// simulates its own synapse: the open fraction of NMDA channels (nmda) and postsynaptic
// calcium (ca), whose part above an offset feeds a super-short average (sravg_ss) cascading
// into sravg_s and sravg_m. None of the added values is saved.

#include "LeabraSRAvgCon.h"

class LeabraSpikeCon : public LeabraSRAvgCon {
 public:
  float sravg_ss;   // super-short time-scale average of the sender-receiver product, cascaded into sravg_s
  float nmda;       // proportion of open NMDA receptor channels
  float ca;         // postsynaptic calcium value; drives learning

  TA_SIMPLE_BASEFUNS(LeabraSpikeCon, LeabraSRAvgCon);
 private:
  void Initialize() { sravg_ss = nmda = ca = 0.0f; }
  void Destroy() {}
};

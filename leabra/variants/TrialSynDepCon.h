#pragma once
// TrialSynDepCon: a Leabra connection with an effective weight (effwt, variable 5), depressed
// once per learning step by the sending activity; effwt is what it sends. Derived from wt
// (restarted at weight initialisation and load), so never saved.

#include "LeabraCon.h"

class TrialSynDepCon : public LeabraCon {
 public:
  float effwt;   // effective weight value (can be depressed) -- used for sending ativation
  TA_SIMPLE_BASEFUNS(TrialSynDepCon, LeabraCon);
 private:
  void Initialize() { effwt = 0.0f; }
  void Destroy() {}
};

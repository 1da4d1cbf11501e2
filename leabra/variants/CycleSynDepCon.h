#pragma once
// CycleSynDepCon: a Leabra connection with an effective weight (effwt, variable 5) that is
// depressed by use every few cycles and recovers toward wt; effwt is what it sends.

#include "LeabraCon.h"

class CycleSynDepCon : public LeabraCon {
 public:
  float effwt;   // effective weight value (subject to synaptic depression) -- used for sending activation
  TA_SIMPLE_BASEFUNS(CycleSynDepCon, LeabraCon);
 private:
  void Initialize() { effwt = 0.0f; }
  void Destroy() {}
};

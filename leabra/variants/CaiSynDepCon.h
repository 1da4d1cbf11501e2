#pragma once
// CaiSynDepCon: a Leabra connection whose effective weight (effwt, 5) is depressed through
// postsynaptic calcium (cai, 6) integrated over cycles.

#include "LeabraCon.h"

class CaiSynDepCon : public LeabraCon {
 public:
  float effwt;   // effective weight value (subject to synaptic depression) -- used for sending activation
  float cai;     // intracellular postsynaptic calcium, integrated over cycles, driving the depression
  TA_SIMPLE_BASEFUNS(CaiSynDepCon, LeabraCon);
 private:
  void Initialize() { effwt = cai = 0.0f; }
  void Destroy() {}
};

#pragma once
// SRAvgCaiSynDepCon: the connection-average XCAL record (sravg_s 5, sravg_m 6) with the
// calcium-based depression variables effwt (7) and cai (8).

#include "LeabraSRAvgCon.h"

class SRAvgCaiSynDepCon : public LeabraSRAvgCon {
 public:
  float effwt;   // effective weight value (subject to synaptic depression) -- used for sending activation
  float cai;     // intracellular postsynaptic calcium, integrated over cycles, driving the depression
  TA_SIMPLE_BASEFUNS(SRAvgCaiSynDepCon, LeabraSRAvgCon);
 private:
  void Initialize() { effwt = cai = 0.0f; }
  void Destroy() {}
};

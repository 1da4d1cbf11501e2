#pragma once
// ActrActVals: the activation values of a chunk.

#include "taOBase.h"

class ActrActVals : public taOBase {
 public:
  float act;     // overall activation: base + spread + match + noise + the moment's noise
  float base;    // base-level activation
  float spread;  // spreading activation from chunks in active buffers
  float match;   // activation from partial matching
  float noise;   // permanent noise set when the chunk was made

  void InitAct() { act = base = spread = match = noise = 0.0f; }
  float ComputeAct(float inst_noise) { act = base + spread + match + noise + inst_noise; return act; }

  TA_SIMPLE_BASEFUNS(ActrActVals, taOBase);
 private:
  void Initialize() { InitAct(); }
  void Destroy() {}
};

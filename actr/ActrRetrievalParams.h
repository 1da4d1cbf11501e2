#pragma once
// ActrRetrievalParams: the retrieval threshold and the latency of declarative retrievals.

#include "taOBase.h"
#include <cmath>

class ActrRetrievalParams : public taOBase {
 public:
  float thresh;     // :rt -- least activation a chunk needs to be retrieved
  float time_pow;   // :le -- latency exponent f
  float time_gain;  // :lf -- latency factor F

  // the retrieval latency for an activation: F * e^(-f * act), in seconds
  float GetRt(float act) const { return time_gain * std::exp(-act * time_pow); }

  TA_SIMPLE_BASEFUNS(ActrRetrievalParams, taOBase);
 private:
  void Initialize() { thresh = 0.0f; time_pow = 1.0f; time_gain = 1.0f; }
  void Destroy() {}
};

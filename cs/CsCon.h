#pragma once
// CsCon: connection record of constraint satisfaction. Besides wt and dwt it keeps the last
// applied change (momentum) and the running sum of signed coproducts of one trial.

#include "Connection.h"

class CsCon : public Connection {
 public:
  float pdw;       // previous applied change, for momentum
  float dwt_agg;   // signed sum of coproducts over the trial's aggregations

  TA_SIMPLE_BASEFUNS(CsCon, Connection);
 private:
  void Initialize() { pdw = dwt_agg = 0.0f; }
  void Destroy() {}
};

#pragma once
// CerebGranuleSpecs: timing of a cerebellar granule unit -- the threshold that starts its
// timer, when it is silenced and when its learning window opens and closes.

#include "SpecMemberBase.h"

class CerebGranuleSpecs : public SpecMemberBase {
 public:
  float act_thr;          // activation that starts the timer and the learning eligibility
  int inhib_start_time;   // cycles after the crossing at which the unit is silenced
  int lrn_start_time;     // cycles after the crossing at which the learning window opens
  int lrn_end_time;       // cycles after the crossing at which the learning window closes

  TA_SIMPLE_BASEFUNS(CerebGranuleSpecs, SpecMemberBase);
 private:
  void Initialize() {
    act_thr = 0.5f;
    inhib_start_time = 10;
    lrn_start_time = 60;
    lrn_end_time = 90;
  }
  void Destroy() {}
};

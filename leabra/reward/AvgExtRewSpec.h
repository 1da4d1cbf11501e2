#pragma once
// AvgExtRewSpec: the running average of the external reward, kept in the value units' act_avg.

#include "SpecMemberBase.h"

class AvgExtRewSpec : public SpecMemberBase {
 public:
  bool sub_avg;   // subtract the running average reward from the reward stored in dav
  float avg_dt;   // time constant of the running average

  TA_SIMPLE_BASEFUNS(AvgExtRewSpec, SpecMemberBase);
 private:
  void Initialize() {
    sub_avg = false;
    avg_dt = 0.005f;
  }
  void Destroy() {}
};

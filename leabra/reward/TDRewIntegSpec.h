#pragma once
// TDRewIntegSpec: how the integration layer combines the discounted new prediction with the
// external reward.

#include "SpecMemberBase.h"

class TDRewIntegSpec : public SpecMemberBase {
 public:
  float discount;   // discount factor of V(t+1) from the prediction layer
  bool max_r_v;     // the larger of r and the discounted prediction, not their sum (absorbing reward)

  TA_SIMPLE_BASEFUNS(TDRewIntegSpec, SpecMemberBase);
 private:
  void Initialize() {
    discount = 0.8f;
    max_r_v = false;
  }
  void Destroy() {}
};

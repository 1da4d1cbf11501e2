#pragma once
// ExtRewSpec: the reward values of the external-reward layer.

#include "SpecMemberBase.h"

class ExtRewSpec : public SpecMemberBase {
 public:
  float err_val;     // reward for an error
  float norew_val;   // value shown when no reward information is present
  float rew_val;     // reward for a correct response

  TA_SIMPLE_BASEFUNS(ExtRewSpec, SpecMemberBase);
 private:
  void Initialize() {
    err_val = 0.0f;
    norew_val = 0.5f;
    rew_val = 1.0f;
  }
  void Destroy() {}
};

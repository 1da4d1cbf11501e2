#pragma once
// CtSRAvgVals: the send-receive averaging state of a network or a layer: what the current
// cycle averages, how many steps each average has taken and the normalisers that follow.

#include "taOBase.h"

class CtSRAvgVals : public taOBase {
 public:
  enum SRAvgState {
    NO_SRAVG = 0,   // not averaging this cycle
    SRAVG_M = 1,    // only the medium-term (minus) averages
    SRAVG_S = 2,    // only the short-term (plus) averages
    SRAVG_SM = 3,   // both
  };

  SRAvgState state;   // what the current cycle averages
  float s_sum;        // short-term averaging steps so far
  float m_sum;        // medium-term averaging steps so far
  float s_nrm;        // 1 / s_sum
  float m_nrm;        // 1 / m_sum

  void InitVals() {
    state = NO_SRAVG;
    s_sum = m_sum = 0.0f;
    s_nrm = m_nrm = 1.0f;
  }

  TA_SIMPLE_BASEFUNS(CtSRAvgVals, taOBase);
 private:
  void Initialize() { InitVals(); }
  void Destroy() {}
};

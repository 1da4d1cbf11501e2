#pragma once
// SoRecvCons: a unit's receiving self-organizing connections for one projection, with the
// input averages the normalising rules read.

#include "RecvCons.h"

class SoRecvCons : public RecvCons {
 public:
  float avg_in_act;   // average input activation
  float sum_in_act;   // summed input activation

  void Compute_AvgInAct(Unit* ru, Network* net);

  TA_BASEFUNS(SoRecvCons, RecvCons);
 public:
  void Copy_(const SoRecvCons& cp) {
    avg_in_act = cp.avg_in_act;
    sum_in_act = cp.sum_in_act;
  }
 private:
  void Initialize();
  void Destroy() {}
};

#pragma once
// BpRecvCons: a unit's receiving Bp connections for one projection (BpCon records).

#include "RecvCons.h"

class BpRecvCons : public RecvCons {
 public:
  // the connection spec's current learning rate for the epoch
  void SetCurLrate(int epoch);

  TA_BASEFUNS(BpRecvCons, RecvCons);
 public:
  void Copy_(const BpRecvCons&) {}
 private:
  void Initialize();
  void Destroy() {}
};

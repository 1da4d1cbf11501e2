#pragma once
// CsRecvCons: a unit's receiving Cs connections for one projection (CsCon records).

#include "RecvCons.h"

class CsUnit;
class CsNetwork;

class CsRecvCons : public RecvCons {
 public:
  void Aggregate_dWt(CsUnit* ru, CsNetwork* net, float phase);

  TA_BASEFUNS(CsRecvCons, RecvCons);
 public:
  void Copy_(const CsRecvCons&) {}
 private:
  void Initialize();
  void Destroy() {}
};

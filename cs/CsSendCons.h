#pragma once
// CsSendCons: a unit's sending Cs connections for one projection (CsCon records).

#include "SendCons.h"

class CsSendCons : public SendCons {
 public:
  TA_BASEFUNS(CsSendCons, SendCons);
 public:
  void Copy_(const CsSendCons&) {}
 private:
  void Initialize();
  void Destroy() {}
};

#pragma once
// SoSendCons: a unit's sending self-organizing connections for one projection.

#include "SendCons.h"

class SoSendCons : public SendCons {
 public:
  TA_BASEFUNS(SoSendCons, SendCons);
 public:
  void Copy_(const SoSendCons&) {}
 private:
  void Initialize();
  void Destroy() {}
};

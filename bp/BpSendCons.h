#pragma once
// BpSendCons: a unit's sending Bp connections for one projection; the error derivative
// flows back to the sender through them.

#include "SendCons.h"

class BpUnit;
class Network;

class BpSendCons : public SendCons {
 public:
  // error derivative the sender su gets from the units it sends to through this group
  float Compute_dEdA(BpUnit* su, Network* net);

  TA_BASEFUNS(BpSendCons, SendCons);
 public:
  void Copy_(const BpSendCons&) {}
 private:
  void Initialize();
  void Destroy() {}
};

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

  // not reflected: this group's dEdA from the dense gather of the backward pass numbered
  // gather_gen (BpNetwork::Compute_dEdA_Gather)
  float dEdA_gather = 0.0f;
  int gather_gen = -1;

  TA_BASEFUNS(BpSendCons, SendCons);
 public:
  void Copy_(const BpSendCons&) {}
 private:
  void Initialize();
  void Destroy() {}
};

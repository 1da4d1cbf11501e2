#pragma once
// FastWtCon: a Leabra connection with a slow-weight change variable sdwt (variable 5) for
// fast-weight schemes; it is zeroed with every dwt and otherwise holds what a program writes.

#include "LeabraCon.h"

class FastWtCon : public LeabraCon {
 public:
  float sdwt;   // slow weight delta-weight change
  TA_SIMPLE_BASEFUNS(FastWtCon, LeabraCon);
 private:
  void Initialize() { sdwt = 0.0f; }
  void Destroy() {}
};

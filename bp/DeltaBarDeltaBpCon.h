#pragma once
// DeltaBarDeltaBpCon: a Bp connection with its own learning rate (variable 3).

#include "BpCon.h"

class DeltaBarDeltaBpCon : public BpCon {
 public:
  float lrate;   // local learning rate

  TA_SIMPLE_BASEFUNS(DeltaBarDeltaBpCon, BpCon);
 private:
  void Initialize() { lrate = 0.0f; }
  void Destroy() {}
};

#pragma once
// ODEIntParams: the error reduction and constraint force mixing of an ODE constraint. Edits
// clamp them into ODE's useful ranges. The world, joints and body surfaces derive or hold it.

#include "taOBase.h"

class ODEIntParams : public taOBase {
 public:
  float erp;   // error reduction per step, 0.01 .. 0.99
  float cfm;   // constraint softness, 1e-9 .. 1

  TA_SIMPLE_BASEFUNS(ODEIntParams, taOBase);
 public:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize() { erp = 0.2f; cfm = 1e-5f; }
  void Destroy() {}
};

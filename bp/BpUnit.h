#pragma once
// BpUnit: a feed-forward backpropagation unit. It adds the error state of one trial; every
// step is its unit spec's (BpUnitSpec), the members here only forward to it.

#include "Unit.h"

class BpNetwork;

class BpUnit : public Unit {
 public:
  float err;      // this is E, not dEdA
  float dEdA;     // error wrt activation
  float dEdNet;   // error wrt net input

  void SetCurLrate(int epoch);
  void Compute_Error(BpNetwork* net, int thread_no = -1);
  void Compute_dEdA(BpNetwork* net, int thread_no = -1);
  void Compute_dEdNet(BpNetwork* net, int thread_no = -1);
  void Compute_dEdA_dEdNet(BpNetwork* net, int thread_no = -1);
  // the backward pass entry for the unit-call manager (a Unit method taking a Network)
  void Compute_dEdA_dEdNet_Thr(Network* net, int thread_no);

  // u when it is a BpUnit, else null
  static BpUnit* FromUnit(Unit* u) {
    return u && u->InheritsFrom(StatTypeDef()) ? static_cast<BpUnit*>(u) : nullptr;
  }

  TA_BASEFUNS(BpUnit, Unit);
 public:
  void Copy_(const BpUnit& cp) {
    err = cp.err;
    dEdA = cp.dEdA;
    dEdNet = cp.dEdNet;
  }
 private:
  void Initialize() { err = dEdA = dEdNet = 0.0f; }
  void Destroy() {}
};

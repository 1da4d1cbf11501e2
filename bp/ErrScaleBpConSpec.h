#pragma once
// ErrScaleBpConSpec: Bp connections that scale the error passed back to their senders; the
// receivers' own weight changes are not scaled.

#include "BpConSpec.h"

class ErrScaleBpConSpec : public BpConSpec {
 public:
  float err_scale;   // the scaling parameter

  float C_Compute_dEdA(float wt, float dEdNet) const { return wt * err_scale * dEdNet; }
  float Compute_dEdA(BpSendCons* cg, BpUnit* su, Network* net) override;

  TA_BASEFUNS(ErrScaleBpConSpec, BpConSpec);
 public:
  void Copy_(const ErrScaleBpConSpec& cp) { err_scale = cp.err_scale; }
 private:
  void Initialize() { err_scale = 1.0f; }
  void Destroy() {}
};

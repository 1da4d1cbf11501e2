#pragma once
// CsUnit: a constraint-satisfaction unit. It adds the settling and learning state; every
// step is its unit spec's (CsUnitSpec), the methods here only forward to it.

#include "Unit.h"

class CsNetwork;

class CsUnit : public Unit {
 public:
  float da;         // delta-activation (or net input) value
  float prv_net;    // previous net input
  float clmp_net;   // net input from hard_fast_clamp
  float act_m;      // minus phase activation
  float act_p;      // plus phase activation
  int n_dwt_aggs;   // number of delta-weight aggregations performed

  void Compute_ClampAct(CsNetwork* net);
  void Compute_ClampNet(CsNetwork* net);
  void DecayState(CsNetwork* net);
  void PhaseInit(CsNetwork* net);
  void PostSettle(CsNetwork* net);
  void Aggregate_dWt(CsNetwork* net, int thread_no = -1);
  // the aggregation entry for the unit-call manager (a Unit method taking a Network)
  void Aggregate_dWt_Thr(Network* net, int thread_no);

  static CsUnit* FromUnit(Unit* u) {
    return u && u->InheritsFrom(StatTypeDef()) ? static_cast<CsUnit*>(u) : nullptr;
  }

  TA_BASEFUNS(CsUnit, Unit);
 public:
  void Copy_(const CsUnit& cp) {
    da = cp.da;
    prv_net = cp.prv_net;
    clmp_net = cp.clmp_net;
    act_m = cp.act_m;
    act_p = cp.act_p;
    n_dwt_aggs = cp.n_dwt_aggs;
  }
 private:
  void Initialize() {
    da = prv_net = clmp_net = act_m = act_p = 0.0f;
    n_dwt_aggs = 0;
  }
  void Destroy() {}
};

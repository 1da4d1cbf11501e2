#pragma once
// HebbCsConSpec: plain Hebbian change from the final state (receiver's target when it has
// one); the contrastive aggregation is skipped.

#include "CsConSpec.h"

class HebbCsConSpec : public CsConSpec {
 public:
  void C_Compute_dWt_Hebb(float& dwt, float ru_act, float su_act) { dwt += ru_act * su_act; }

  void Compute_dWt(RecvCons* cg, Unit* ru, Network* net) override;
  void Aggregate_dWt(CsRecvCons* cg, CsUnit* ru, CsNetwork* net, float phase) override {}
  void B_Aggregate_dWt(RecvCons* bias, CsUnit* ru, float phase) override {}
  void B_Compute_dWt(RecvCons* bias, CsUnit* ru) override;

  TA_BASEFUNS(HebbCsConSpec, CsConSpec);
 public:
  void Copy_(const HebbCsConSpec&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};

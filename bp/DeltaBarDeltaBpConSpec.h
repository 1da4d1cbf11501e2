#pragma once
// DeltaBarDeltaBpConSpec: every connection keeps its own learning rate, raised additively
// while successive changes agree in sign and lowered multiplicatively when they flip. The
// spec's schedule and cur_lrate do not reach these connections.

#include "BpConSpec.h"

class DeltaBarDeltaBpConSpec : public BpConSpec {
 public:
  enum DBDBpConVars {
    LRATE = PDW + 1,   // local learning rate
  };

  float lrate_incr;       // rate of learning rate increase (additive)
  float lrate_decr;       // rate of learning rate decrease (multiplicative)
  float act_lrate_incr;   // actual lrate increase (times lrate)

  void C_UpdateLrate(float& lrate, float dwt, float pdw) const {
    const float prod = dwt * pdw;
    if (prod > 0.0f) lrate += act_lrate_incr;
    else if (prod < 0.0f) lrate *= lrate_decr;
  }
  void C_AFT_Compute_Weights(float& wt, float& dwt, float& pdw, float& lrate) {
    C_Compute_WtDecay(wt, dwt);
    C_UpdateLrate(lrate, dwt, pdw);
    pdw = lrate * dwt + momentum * pdw;
    wt += pdw;
    dwt = 0.0f;
  }
  void C_BEF_Compute_Weights(float& wt, float& dwt, float& pdw, float& lrate) {
    C_Compute_WtDecay(wt, dwt);
    C_UpdateLrate(lrate, dwt, pdw);
    pdw = dwt + momentum * pdw;
    wt += lrate * pdw;
    dwt = 0.0f;
  }
  void C_NRM_Compute_Weights(float& wt, float& dwt, float& pdw, float& lrate) {
    C_Compute_WtDecay(wt, dwt);
    C_UpdateLrate(lrate, dwt, pdw);
    pdw = momentum_c * dwt + momentum * pdw;
    wt += lrate * pdw;
    dwt = 0.0f;
  }

  void C_Init_Weights(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) override;
  void Compute_Weights(RecvCons* cg, Unit* ru, Network* net) override;
  void B_Compute_Weights(RecvCons* bias, BpUnit* ru) override;

  TA_BASEFUNS(DeltaBarDeltaBpConSpec, BpConSpec);
 public:
  void Copy_(const DeltaBarDeltaBpConSpec& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};

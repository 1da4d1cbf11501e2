#pragma once
// SoConSpec: base connection spec of the self-organizing family. It applies pending changes
// with a learning rate and knows the average input activation a rule normalises by.

#include "ConSpec.h"

class SoRecvCons;
class SoUnit;
class SoNetwork;

class SoConSpec : public ConSpec {
 public:
  enum AvgInActSource {
    LAYER_AVG_ACT = 0,     // from layer's average activation
    COMPUTE_AVG_ACT = 1,   // compute directly from my inputs
  };
  enum SoConVars { PDW = 2 };

  float lrate;                     // learning rate
  AvgInActSource avg_act_source;   // source of average input activation value

  void C_Compute_Weights(float& wt, float& dwt, float& pdw) const {
    pdw = dwt;
    wt += lrate * dwt;
    dwt = 0.0f;
  }

  void C_Init_Weights(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) override;
  void Compute_Weights(RecvCons* cg, Unit* ru, Network* net) override;
  virtual void Compute_AvgInAct(SoRecvCons* cg, Unit* ru, Network* net);

  void InitLinks() override;

  TA_BASEFUNS(SoConSpec, ConSpec);
 public:
  void Copy_(const SoConSpec& cp) {
    lrate = cp.lrate;
    avg_act_source = cp.avg_act_source;
  }
 protected:
  bool Init_Weights_Group(RecvCons* cg, Unit* ru, Network* net) override;
 private:
  void Initialize();
  void Destroy() {}
};

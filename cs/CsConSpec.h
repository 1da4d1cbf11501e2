#pragma once
// CsConSpec: contrastive Hebbian learning. Each aggregation adds ru.act * su.act * phase
// (-1 minus, +1 plus) into dwt_agg; Compute_dWt turns the average over the unit's
// aggregations into dwt; Compute_Weights applies decay, momentum and the learning rate.

#include "taNamedFun.h"
#include "ConSpec.h"

class CsConSpec;
class CsRecvCons;
class CsUnit;
class CsNetwork;

// a weight decay function: may change dwt given wt
using CsWtDecayFun = void (*)(CsConSpec* spec, float& wt, float& dwt);

void Cs_Simple_WtDecay(CsConSpec* spec, float& wt, float& dwt);
void Cs_WtElim_WtDecay(CsConSpec* spec, float& wt, float& dwt);

class CsConSpec : public ConSpec {
 public:
  enum CsConVars {
    PDW = DWT + 1,   // previous delta weight
    DWT_AGG,         // for aggregating the outer products
  };

  float lrate;             // learning rate
  float momentum;          // momentum for change in weights
  float momentum_c;        // 1 - momentum
  float decay;             // decay rate (before lrate and momentum)
  CsWtDecayFun decay_fun;  // weight decay function; null = none

  using WtDecayFunEntry = taNamedFun<CsWtDecayFun>;
  static const WtDecayFunEntry* WtDecayFuns(int& n);
  bool SetDecayFunName(const taString& fun_name);
  taString GetDecayFunName() const;

  // --- per-connection kernels
  void C_Aggregate_dWt(float& dwt_agg, float su_act, float ru_act, float phase) { dwt_agg += su_act * ru_act * phase; }
  void C_Compute_WtDecay(float& wt, float& dwt) {
    if (decay_fun) (*decay_fun)(this, wt, dwt);
  }
  void C_Compute_dWt(float& dwt_agg, float& dwt, float n) {
    dwt += dwt_agg / n;
    dwt_agg = 0.0f;
  }
  void C_Compute_Weights(float& wt, float& dwt, float& pdw) {
    C_Compute_WtDecay(wt, dwt);
    pdw = momentum * pdw + dwt;
    wt += lrate * pdw;
    dwt = 0.0f;
  }

  void C_Init_Weights(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) override;
  void C_Init_dWt(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) override;
  void Compute_dWt(RecvCons* cg, Unit* ru, Network* net) override;
  void Compute_Weights(RecvCons* cg, Unit* ru, Network* net) override;

  virtual void Aggregate_dWt(CsRecvCons* cg, CsUnit* ru, CsNetwork* net, float phase);
  virtual void B_Aggregate_dWt(RecvCons* bias, CsUnit* ru, float phase);
  virtual void B_Compute_dWt(RecvCons* bias, CsUnit* ru);
  virtual void B_Compute_Weights(RecvCons* bias, Unit* ru);

  // true when the group's connections carry the Cs variables
  static bool HasCsVars(const BaseCons* cg);

  void InitLinks() override;

  TA_BASEFUNS(CsConSpec, ConSpec);
 public:
  void Copy_(const CsConSpec& cp);
 protected:
  bool Init_Weights_Group(RecvCons* cg, Unit* ru, Network* net) override;
  bool Init_dWt_Group(RecvCons* cg, Unit* ru, Network* net) override;
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};

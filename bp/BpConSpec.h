#pragma once
// BpConSpec: connection spec of backpropagation. Weight changes accumulate as
// dEdNet(receiver) x act(sender); the update applies them with the current learning rate
// (lrate times the epoch schedule), momentum by one of three rules, and an optional decay
// function that acts on the change before the rule.

#include "taNamedFun.h"
#include "ConSpec.h"
#include "Schedule.h"

class BpConSpec;
class BpSendCons;
class BpUnit;

// a weight decay function: may change dwt given wt
using BpWtDecayFun = void (*)(BpConSpec* spec, float& wt, float& dwt);

void Bp_Simple_WtDecay(BpConSpec* spec, float& wt, float& dwt);
void Bp_WtElim_WtDecay(BpConSpec* spec, float& wt, float& dwt);

class BpConSpec : public ConSpec {
 public:
  enum BpConVars {
    PDW = DWT + 1,   // previous delta-weight change
  };
  enum MomentumType {
    AFTER_LRATE = 0,
    BEFORE_LRATE = 1,
    NORMALIZED = 2,
  };

  float lrate;                 // learning rate
  float cur_lrate;             // lrate * lrate_sched value at the current epoch
  Schedule lrate_sched;        // multiplier of lrate over training epochs
  float momentum;              // momentum factor
  MomentumType momentum_type;  // which update rule is used
  float momentum_c;            // complement of momentum (for NORMALIZED)
  float decay;                 // decay rate (before lrate and momentum)
  BpWtDecayFun decay_fun;      // weight decay function; null = none

  // the named list decay_fun chooses from ("BpConSpec_WtDecay")
  using WtDecayFunEntry = taNamedFun<BpWtDecayFun>;
  static const WtDecayFunEntry* WtDecayFuns(int& n);
  // by name; empty = none; false (reported) for an unknown name
  bool SetDecayFunName(const taString& fun_name);
  taString GetDecayFunName() const;

  // --- per-connection kernels
  void C_Compute_WtDecay(float& wt, float& dwt) {
    if (decay_fun) (*decay_fun)(this, wt, dwt);
  }
  void C_AFT_Compute_Weights(float& wt, float& dwt, float& pdw) {
    C_Compute_WtDecay(wt, dwt);
    pdw = cur_lrate * dwt + momentum * pdw;
    wt += pdw;
    dwt = 0.0f;
  }
  void C_BEF_Compute_Weights(float& wt, float& dwt, float& pdw) {
    C_Compute_WtDecay(wt, dwt);
    pdw = dwt + momentum * pdw;
    wt += cur_lrate * pdw;
    dwt = 0.0f;
  }
  void C_NRM_Compute_Weights(float& wt, float& dwt, float& pdw) {
    C_Compute_WtDecay(wt, dwt);
    pdw = momentum_c * dwt + momentum * pdw;
    wt += cur_lrate * pdw;
    dwt = 0.0f;
  }

  void C_Init_Weights(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) override;
  // a group whose class keeps C_Init_Weights is done in one pass: the same draws in the
  // same order as one C_Init_Weights per connection
  void Init_Weights(RecvCons* cg, Unit* ru, Network* net) override;
  void Compute_dWt(RecvCons* cg, Unit* ru, Network* net) override;
  void Compute_Weights(RecvCons* cg, Unit* ru, Network* net) override;
  // the rule over n connections' arrays (what Compute_Weights does for a group that owns its
  // values, limits aside)
  void Compute_Weights_Span(float* wts, float* dwts, float* pdws, int n) { Compute_Weights_arrays(wts, dwts, pdws, n); }

  virtual float Compute_dEdA(BpSendCons* cg, BpUnit* su, Network* net);
  virtual void B_Compute_dWt(RecvCons* bias, BpUnit* ru);
  virtual void B_Compute_Weights(RecvCons* bias, BpUnit* ru);
  virtual void LogLrateSched(int epcs_per_step = 50, float n_steps = 7);
  virtual void SetCurLrate(int epoch);

  void InitLinks() override;

  TA_BASEFUNS(BpConSpec, ConSpec);
 public:
  void Copy_(const BpConSpec& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override;
  // one pass of the update rule over n connections' arrays
  void Compute_Weights_arrays(float* wts, float* dwts, float* pdws, int n);
  // the rule as pdw = dc * dwt + momentum * pdw, wt += wc * pdw (BpKernels::Update); false
  // for a momentum_type that names no rule
  bool UpdateFactors(float& dc, float& wc) const;
 private:
  void Initialize();
  void Destroy() {}
};

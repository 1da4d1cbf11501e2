#pragma once
// CsUnitSpec: unit spec of constraint satisfaction. It handles clamping (hard, hard-fast,
// soft, soft-then-hard), noise with an annealing schedule, gain sharpening, state decay,
// the phase treatment of target units and the unit's learning steps; the activation rule
// itself is Compute_Act_impl (here the inverse-logistic gradient), which the variants
// replace.

#include "RandomSpec.h"
#include "Schedule.h"
#include "UnitSpec.h"

class CsUnit;
class DataTable;
class CsNetwork;

class CsUnitSpec : public UnitSpec {
 public:
  enum ClampType {
    HARD_CLAMP = 0,             // input sets value, noise is added
    HARD_FAST_CLAMP = 1,        // input fixed for entire settle (much faster)
    SOFT_CLAMP = 2,             // input added to net input
    SOFT_THEN_HARD_CLAMP = 3,   // soft clamping in minus phase, hard clamping in plus
  };

  MinMaxRange real_range;   // clipping range of activations
  RandomSpec noise;         // noise added to activations
  float step;               // step size of activation updates
  float sqrt_step;          // sqrt(step), derived
  float gain;               // gain of the activation function
  ClampType clamp_type;
  float clamp_gain;         // gain of soft clamping
  RandomSpec initial_act;   // initial activation, also the rest state for decay
  float state_decay;        // fraction of the way towards rest for DECAY_STATE
  bool use_annealing;
  Schedule noise_sched;     // noise multipliers by cycle
  bool use_sharp;
  Schedule gain_sched;      // gain multipliers by cycle

  void Init_Acts(Unit* u, Network* net) override;
  void Init_Weights(Unit* u, Network* net) override;
  void Compute_Netin(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_dWt(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_Weights(Unit* u, Network* net, int thread_no = -1) override;

  virtual void Compute_ClampAct(CsUnit* u, CsNetwork* net);
  virtual void Compute_ClampNet(CsUnit* u, CsNetwork* net);
  virtual void Compute_Act_impl(CsUnit* u, int cycle, int phase);
  virtual void DecayState(CsUnit* u, CsNetwork* net);
  virtual void PhaseInit(CsUnit* u, CsNetwork* net);
  virtual void Aggregate_dWt(CsUnit* u, CsNetwork* net, int thread_no = -1);
  virtual void PostSettle(CsUnit* u, CsNetwork* net);
  // the activation rule alone (no clamping or clipping) settled ncycles times from the middle
  // of act_range for each net input min, min + 0.01 ... max, into graph_data's "Netin" and
  // "Act" (null: a new table of the project)
  virtual void GraphActFun(DataTable* graph_data, float min = -5.0f, float max = 5.0f, int ncycles = 50);
  // whether Compute_Act draws random numbers (noise, or a stochastic rule)
  virtual bool ActDraws() const { return noise.type != Random::NONE; }

  // schedule multipliers at the cycle (1 when off or cycle is -1)
  float NoiseMult(int cycle) {
    return (use_annealing && cycle != -1) ? noise_sched.GetVal(cycle) : 1.0f;
  }
  float GainMult(int cycle) { return (use_sharp && cycle != -1) ? gain_sched.GetVal(cycle) : 1.0f; }
  // one draw of noise scaled for the step
  double NoiseTerm(int cycle) { return noise.Gen(-1) * (double)NoiseMult(cycle) * (double)sqrt_step; }

  void InitLinks() override;

  TA_BASEFUNS(CsUnitSpec, UnitSpec);
 public:
  void Copy_(const CsUnitSpec& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override;
  // the bias spec when it is a CsConSpec
  class CsConSpec* CsBiasSpec() const;
 private:
  void Initialize();
  void Destroy() {}
};

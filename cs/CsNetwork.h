#pragma once
// CsNetwork: runs constraint-satisfaction trials -- two settles (minus phase with targets
// free, plus phase with targets clamped), each a series of cycles updating all units
// synchronously or a number of random units asynchronously, with the largest activation
// change of the cycle (maxda) as the stopping statistic. Coproducts are aggregated at the end
// of each settle (deterministic) or every cycle from start_stats on, and become weight
// changes at the end of a training trial.

#include "Network.h"

class CsNetwork : public Network {
 public:
  enum UpdateMode {
    SYNCHRONOUS = 0,
    ASYNCHRONOUS = 1,
  };
  enum StateInit {
    DO_NOTHING = 0,    // do nothing
    INIT_STATE = 1,    // initialize the network state
    DECAY_STATE = 2,   // decay the activations from prior state
  };
  enum Phase {
    MINUS_PHASE = -1,
    PLUS_PHASE = 1,
  };

  UpdateMode update_mode;
  int n_updates;            // draws per cycle in ASYNCHRONOUS mode
  StateInit trial_init;
  StateInit between_phases;
  bool deterministic;       // aggregate only after the last cycle
  int start_stats;          // first cycle that aggregates in stochastic mode
  int cycle_max;
  int sample;
  int phase_max;
  Phase phase;
  int phase_no;
  float maxda_stopcrit;
  float maxda;
  float minus_cycles;
  float avg_cycles;
  float avg_cycles_sum;
  int avg_cycles_n;

  void BuildNullUnit() override;
  void Init_Counters() override;
  void Init_Stats() override;
  void Compute_TrialStats() override;
  void Compute_EpochStats() override;
  void SetProjectionDefaultTypes(Projection* prjn) override;

  virtual void Compute_SyncAct();
  virtual void Compute_AsyncAct();
  virtual void Compute_MaxDa();
  virtual void Aggregate_dWt();
  virtual void Cycle_Run();
  virtual void PhaseInit();
  virtual void DecayState();
  virtual void Compute_ClampAct();
  virtual void Compute_ClampNet();
  virtual void PostSettle();
  virtual void Settle_Init();
  virtual void Settle_Final();
  virtual void Compute_MinusCycles();
  virtual void Trial_Init();
  virtual void Trial_Final();
  virtual void Trial_UpdatePhase();
  virtual void Compute_AvgCycles();

  TA_BASEFUNS(CsNetwork, Network);
 public:
  void Copy_(const CsNetwork& cp);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};

#pragma once
// LeabraNetwork: a network that runs the Leabra algorithms. It holds the learning rule and
// phase schedule, the trial-timing and inhibition-modulation records of the continuous-time
// rules and the statistics members; in it the sending connection groups own the connection
// values. Sender-based net input is summed into exact per-task rows (64-bit fixed point), so a
// seeded run gives the same bits for any number of threads.

#include <cstdint>
#include <vector>

#include "Network.h"
#include "LeabraSendPlan.h"
#include "Unit.h"
#include "CtFinalInhibMod.h"
#include "CtLrnTrigSpec.h"
#include "CtLrnTrigVals.h"
#include "CtSRAvgSpec.h"
#include "CtSRAvgVals.h"
#include "CtSineInhibMod.h"
#include "CtTrialTiming.h"
#include "LeabraNetMisc.h"
#include "UnitReportQueue.h"

class DataTable;
class LeabraLayer;
class LeabraLayerSpec;
class LeabraUnit;
class LeabraUnitSpec;

class LeabraNetwork : public Network {
 public:
  enum LearnRule {
    CTLEABRA_XCAL = 0,     // continuous-time XCAL, trial-based
    LEABRA_CHL = 1,        // contrastive Hebbian learning with a Hebbian term
    CTLEABRA_XCAL_C = 2,   // fully continuous XCAL, learning when the trigger fires
    CTLEABRA_CAL = 3,      // contrastive attractor learning
  };
  enum StateInit { DO_NOTHING = 0, INIT_STATE = 1, DECAY_STATE = 2 };
  enum Phase { MINUS_PHASE = 0, PLUS_PHASE = 1 };
  enum PhaseOrder {
    MINUS_PLUS = 0,
    PLUS_MINUS = 1,
    PLUS_ONLY = 2,
    PLUS_NOTHING = 3,
    MINUS_PLUS_NOTHING = 4,
    MINUS_PLUS_MINUS = 5,
  };
  enum ThreadFlags {
    TF_NONE = 0x00,
    NETIN = 0x01,
    NETIN_INTEG = 0x02,
    SRAVG = 0x04,
    ACT = 0x08,
    WEIGHTS = 0x10,
    DWT = 0x20,
    TRIAL_INIT = 0x40,
    SETTLE_INIT = 0x80,
    TF_ALL = 0xFF,
  };

  LearnRule learn_rule;                  // learning rule of the network
  bool ti_mode;                          // temporal-integration processing: context update at the end o
  PhaseOrder phase_order;                // number and order of phases of a trial
  bool no_plus_test;                     // skip the plus phase when train_mode is TEST
  StateInit sequence_init;               // what Init_Sequence does at the start of a sequence of trials
  Phase phase;                           // kind of the current phase
  bool nothing_phase;                    // the current phase is a nothing phase (phase then says MINUS_
  int phase_no;                          // ordinal number of the current phase
  int phase_max;                         // number of phases
  int ct_cycle;                          // cycles since the start of the trial
  float time_inc;                        // added to time every cycle
  int cycle_max;                         // maximum cycles to settle
  int mid_minus_cycle;                   // cycle for the mid-minus computation
  int min_cycles;                        // minimum cycles to settle
  int min_cycles_phase2;                 // minimum cycles to settle in the second phase
  bool dwt_norm_enabled;                 // the weight-change normalisation pass runs
  bool dwt_norm_pending;                  // not reflected: raised by the connection specs
  CtTrialTiming ct_time;                 // trial timing of the continuous-time rules
  CtSRAvgSpec ct_sravg;                  // when send-receive averages are taken
  CtSineInhibMod ct_sin_i;               // sinusoidal inhibition modulation
  CtFinalInhibMod ct_fin_i;              // extra inhibition in the final inhibitory phase
  CtSRAvgVals sravg_vals;                // send-receive averaging state and normalisers
  CtLrnTrigSpec ct_lrn_trig;             // learning-trigger parameters
  CtLrnTrigVals lrn_trig;                // learning-trigger state and statistics
  ThreadFlags thread_flags;              // which unit steps may run on worker threads (for testing and 
  float minus_cycles;                    // cycles to settle in the minus phase
  float avg_cycles;                      // average settling cycles in the minus phase over the epoch
  float avg_cycles_sum;                  // sum behind avg_cycles
  int avg_cycles_n;                      // count behind avg_cycles
  taString minus_output_name;            // output_name in the minus phase
  LeabraNetMisc net_misc;                // synaptic-depression switch and interval
  float send_pct;                        // proportion of sending units that actually sent activations o
  int send_pct_n;                        // number of units sending activation this cycle
  int send_pct_tot;                      // total number of units that could send activation this cycle
  float avg_send_pct;                    // average proportion of units sending activation over an epoch
  float avg_send_pct_sum;                // sum behind avg_send_pct
  int avg_send_pct_n;                    // count behind avg_send_pct
  float maxda_stopcrit;                  // stopping criterion on maxda for the settle loop
  float maxda;                           // largest activation change of the cycle
  float trg_max_act_stopcrit;            // stopping criterion on trg_max_act
  float trg_max_act;                     // largest target-layer activation of the cycle
  float ext_rew;                         // external reward of the trial (set by reward layer specs or S
  bool ext_rew_avail;                    // an external reward was given this trial
  float norew_val;                       // no-reward baseline against which ext_rew is compared
  float avg_ext_rew;                     // average external reward over the epoch
  float pvlv_pvi;                        // primary reward prediction value
  float pvlv_pvr;                        // primary reward availability value
  float pvlv_lve;                        // learned excitatory reward prediction
  float pvlv_lvi;                        // learned inhibitory reward prediction
  float pvlv_nv;                         // novelty value
  float pvlv_dav;                        // phasic dopamine value
  float pvlv_tonic_da;                   // tonic dopamine value
  float pvlv_sev;                        // serotonin value
  bool pv_detected;                      // a primary-reward situation was detected in the minus phase
  float avg_ext_rew_sum;                 // sum behind avg_ext_rew
  int avg_ext_rew_n;                     // count behind avg_ext_rew
  bool off_errs;                         // count units wrongly off in norm_err
  bool on_errs;                          // count units wrongly on in norm_err
  bool unlearnable_trial;                // the trial neither learns nor counts error statistics
  float norm_err;                        // normalized binary error of the trial
  float avg_norm_err;                    // average norm_err over the epoch
  float avg_norm_err_sum;                // sum behind avg_norm_err
  int avg_norm_err_n;                    // count behind avg_norm_err
  float cos_err_lrn_thr;                 // no plus-phase learning when cos_err is below it
  float cos_err;                         // cosine of minus and plus phase activations of the target lay
  float cos_err_prv;                     // cos_err against the previous trial's plus phase
  float cos_err_vs_prv;                  // cos_err - cos_err_prv
  float avg_cos_err;                     // average cos_err over the epoch
  float avg_cos_err_sum;                 // sum behind avg_cos_err
  int avg_cos_err_n;                     // count behind avg_cos_err
  float avg_cos_err_prv;                 // average cos_err_prv over the epoch
  float avg_cos_err_prv_sum;             // sum behind avg_cos_err_prv
  float avg_cos_err_vs_prv;              // average cos_err_vs_prv over the epoch
  float avg_cos_err_vs_prv_sum;          // sum behind avg_cos_err_vs_prv
  bool cos_diff_on;                      // compute the phase-difference statistics at the end of every 
  bool cos_diff_auto;                    // the same, switched on by the connection specs that need it (
  bool cos_diff_auto_pending;             // not reflected: raised by the connection specs
  float cos_diff;                        // cosine of minus and plus phase activations across layers
  float avg_cos_diff;                    // average cos_diff over the epoch
  float avg_cos_diff_sum;                // sum behind avg_cos_diff
  int avg_cos_diff_n;                    // count behind avg_cos_diff
  float avg_act_diff;                    // average minus to plus phase activation difference
  float avg_avg_act_diff;                // average avg_act_diff over the epoch
  float avg_avg_act_diff_sum;            // sum behind avg_avg_act_diff
  int avg_avg_act_diff_n;                // count behind avg_avg_act_diff
  float trial_cos_diff;                  // cosine of this trial's and the previous trial's plus phase a
  float avg_trial_cos_diff;              // average trial_cos_diff over the epoch
  float avg_trial_cos_diff_sum;          // sum behind avg_trial_cos_diff
  int avg_trial_cos_diff_n;              // count behind avg_trial_cos_diff
  bool inhib_cons_used;                  // some projection uses an inhibitory connection spec
  bool init_netins_cycle_stat;           // a layer asks for Init_Netins at the end of Compute_CycleStat
  int prv_learn_rule;                     // not reflected: the rule seen by the last edit (-1 at first)

  // thread_flags: any of the bits in flg
  void SetThreadFlag(ThreadFlags flg) { thread_flags = (ThreadFlags)(thread_flags | flg); }
  void ClearThreadFlag(ThreadFlags flg) { thread_flags = (ThreadFlags)(thread_flags & ~flg); }
  bool HasThreadFlag(ThreadFlags flg) const { return (thread_flags & flg) != 0; }
  void SetThreadFlagState(ThreadFlags flg, bool on) { if (on) SetThreadFlag(flg); else ClearThreadFlag(flg); }

  // not reflected: the per-task net-input rows in fixed point, [task][projection][unit] (one
  // projection slot unless NETIN_PER_PRJN); netin_fixed off sends into the float rows of
  // send_netin_tmp instead (kept for comparison: their totals depend on the task split)
  std::vector<int64_t> netin_fix;
  bool netin_fixed = true;
  bool netin_sent_threaded = false;   // the last send ran on the tasks
  int NetinRows() const { return netin_rows_; }
  int64_t* NetinFixRow(int task, int prjn) {
    const int P = NetinPerPrjn() ? netin_prjns_ : 1;
    if (task < 0 || task >= netin_rows_ || prjn < 0 || prjn >= P || netin_fix.empty()) return nullptr;
    return netin_fix.data() + ((size_t)task * P + prjn) * netin_units_;
  }
  float* NetinFloatRow(int task, int prjn);
  // after a fixed-point send: every unit's total over the task rows, per projection slot
  // ([slot][unit]), added up by contiguous ranges of units with the rows cleared; the post
  // step takes (reads and clears) these while netin_folded
  std::vector<int64_t> netin_sum;
  bool netin_folded = false;
  int64_t TakeNetinSum(int prjn, int fi) {
    if (prjn < 0 || prjn >= netin_prjns_ || fi < 0 || fi >= netin_units_) return 0;
    const size_t k = (size_t)prjn * netin_units_ + fi;
    if (k >= netin_sum.size()) return 0;
    const int64_t v = netin_sum[k];
    netin_sum[k] = 0;
    return v;
  }
  // not reflected: the send step over flat per-sender tables (fixed-point sums); send_flat
  // off sends through every unit's own step instead (the same sums, kept for comparison)
  LeabraSendPlan send_plan;
  bool send_flat = true;
  // not reflected: Init_Weights sets the values that do not depend on the draws on the
  // sending groups (see LeabraPrjn::init_on_senders); off: through each receiver (the same
  // values, kept for comparison)
  bool init_on_senders = true;

  // not reflected: the counter-based stream of unit draws (UnitRnd). The seed comes from the
  // default generator at weight initialisation, so a seeded run repeats; rnd_step counts the
  // draw passes on the calling thread. Draws that are not per pass (noise drawn afresh each
  // time a unit computes it) take the unit's own counter in unit_rnd_ctr.
  uint64_t rnd_seed = 0;
  uint64_t rnd_step = 0;
  std::vector<uint32_t> unit_rnd_ctr;
  uint64_t NextRndStepOf(const Unit* u) {
    const int fi = u->flat_idx;
    if (fi < 0 || fi >= (int)unit_rnd_ctr.size()) return rnd_step;
    return (rnd_step << 20) ^ (uint64_t)++unit_rnd_ctr[fi];
  }

  // not reflected: per flat unit, 1 when it took part in the last send (2 when it sent)
  std::vector<uint8_t> sent_flags;
  void NoteSent(int flat_idx, bool sent) {
    if (flat_idx > 0 && flat_idx < (int)sent_flags.size()) sent_flags[flat_idx] = sent ? 2 : 1;
  }

  // not reflected: each flat unit's layer (null for the null unit), kept with the flat table
  std::vector<LeabraLayer*> unit_lay;
  LeabraLayer* LayerOfUnit(const Unit* u) const {
    const int fi = u->flat_idx;
    return fi > 0 && fi < (int)unit_lay.size() && fi < units_flat.size && units_flat.FastEl(fi) == u ? unit_lay[fi]
                                                                                           : LayerOfUnit_slow(u);
  }

  // not reflected: errors raised by unit steps (on any thread), reported on the calling
  // thread when the pass that raised them is over
  UnitReportQueue unit_reports;
  void QueueUnitError(const Unit* u, const taBase* obj, const char* fun, const taString& msg) {
    unit_reports.Add(u ? u->flat_idx : 0, obj, fun, msg);
  }

  // calls f(layer, spec) for every non-lesioned Leabra layer with a layer spec, in leaf order
  template <class F> void ForLeabraLayers(F&& f);

  // not reflected: every unit's avg_s, avg_m and avg_l by flat index, filled while a network
  // weight-change pass runs (lrn_flat_on), so the connection loops read receivers from flat
  // arrays instead of unit objects
  std::vector<float> avg_s_flat, avg_m_flat, avg_l_flat;
  bool lrn_flat_on = false;

  bool RecvOwnsCons() override { return false; }

  // sets inhib_cons_used from the projections and keeps NETIN_PER_PRJN (and the rows) in step
  virtual void CheckInhibCons();
  virtual void SetLearnRule_ConSpecs(BaseSpec_Group* spec_group);
  virtual void SetLearnRule();
  // the sender-based net-input step of a cycle: every unit sends its activation change, then
  // every unit collects its rows into net_delta / g_i_delta
  virtual void Send_NetinDelta();
  // every unit integrates what was sent (threaded when NETIN_INTEG allows)
  virtual void Compute_NetinInteg();
  // each unit's projection scales (savg: the sending layers' expected activity), then the
  // copies into the sending groups
  virtual void Compute_NetinScale(float savg);

  // --- the schedule. "Each layer" steps run the layer spec's step of the same name on every
  // non-lesioned layer; unit steps run one unit-call pass at their thread flag's level.
  virtual void Init_Netins();
  virtual void DecayState(float decay);
  virtual void Trial_Init();
  virtual void Trial_Init_Phases();
  // every layer's projections and unit spec take their current learning rate for epoch
  virtual void SetCurLrate();
  virtual void Trial_Init_Unit();
  virtual void Trial_DecayState();
  virtual void Trial_NoiseInit();
  virtual void Trial_Init_SRAvg();
  virtual void Trial_Init_Layer();
  virtual void Settle_Init();
  virtual void Settle_Init_CtTimes();
  virtual void Settle_Init_Unit();
  virtual void Settle_Init_Layer();
  virtual void Settle_Init_TargFlags();
  virtual void Settle_DecayState();
  virtual void Compute_NetinScale();
  virtual void Compute_NetinScale_Senders();
  virtual void Compute_HardClamp();
  virtual void ExtToComp();
  virtual void TargExtToComp();
  // newly applied input shows as activations without a full Settle_Init
  virtual void NewInputData_Init();
  // one settling cycle: net input, inhibition, activation, statistics, averaging
  virtual void Cycle_Run();
  virtual void Compute_ExtraNetin();
  virtual void Compute_CycleStats();
  virtual void Compute_CycSynDep();
  virtual void Compute_MidMinus();
  virtual void Settle_Final();
  virtual void PostSettle_Pre();
  virtual void PostSettle();
  virtual void Settle_Compute_dWt();
  // the temporal-context update at the end of the plus phase (ti_mode)
  virtual void TI_CtxtUpdate();
  virtual void TI_Compute_Deep5bAct();
  virtual void TI_Send_Deep5bNetin();
  virtual void TI_Send_CtxtNetin();
  virtual void TI_Compute_CtxtAct();
  virtual void TI_ClearContext();
  virtual void Trial_UpdatePhase();
  virtual void Trial_Final();
  virtual void EncodeState();
  virtual void Compute_SelfReg_Trial();
  // the send-receive averaging and learning steps (LeabraNetwork_learn.cpp)
  virtual void Compute_SRAvg_State();
  virtual void Compute_SRAvg();
  virtual void Compute_XCalC_dWt();
  virtual void Compute_dWt_Layer_pre();
  virtual void Compute_dWt_FirstMinus();
  virtual void Compute_dWt_FirstPlus();
  virtual void Compute_dWt_Nothing();
  virtual void Compute_dWt_Norm();
  virtual void Compute_StableWeights();
  virtual void Set_ExtRew(bool avail, float ext_rew_val);

  // --- statistics
  virtual void Compute_ExtRew();
  virtual void Compute_NormErr();
  virtual float Compute_CosErr();
  virtual float Compute_CosDiff();
  virtual float Compute_AvgActDiff();
  virtual float Compute_TrialCosDiff();
  virtual float Compute_CosDiff2();
  virtual void Compute_MinusCycles();
  virtual bool Compute_TrialStats_Test();
  virtual void Compute_PhaseStats();
  virtual void Compute_MinusStats();
  virtual void Compute_PlusStats();
  virtual void Compute_AbsRelNetin();
  virtual void Compute_AvgAbsRelNetin();
  virtual void Compute_TrgRelNetin();
  virtual void Compute_AdaptRelNetin();
  virtual void Compute_AdaptAbsNetin();
  virtual void Compute_AvgCycles();
  virtual void Compute_AvgExtRew();
  virtual void Compute_AvgNormErr();
  virtual void Compute_AvgCosErr();
  virtual void Compute_AvgSendPct();
  virtual void Compute_AvgCosDiff();
  virtual void Compute_AvgTrialCosDiff();
  virtual void Compute_AvgAvgActDiff();
  virtual void Compute_CtLrnTrigAvgs();

  // --- inhibition, each layer through its spec
  virtual void Compute_Active_K();
  virtual void Compute_NetinStats();
  // every layer's inhibition, then the pooling across the layers of each first-level layer group
  virtual void Compute_Inhib();
  virtual void Compute_ApplyInhib();
  virtual void AdaptKWTAPt();

  // the inhibition-modulation curve of one trial into graph_data (or a new analysis table)
  virtual void GraphInhibMod(bool flip_sign = true, DataTable* graph_data = nullptr);

  void Init_Weights() override;
  void Init_Weights_post() override;
  void Init_Counters() override;
  void Init_Stats() override;
  void Init_Sequence() override;
  void Send_Netin() override;
  void Compute_Act() override;
  void Compute_Weights_impl() override;
  void Compute_TrialStats() override;
  void Compute_EpochStats() override;
  void BuildNullUnit() override;
  void BuildUnits_Threads() override;
  void SetProjectionDefaultTypes(Projection* prjn) override;

  TA_BASEFUNS(LeabraNetwork, Network);
 public:
  void Copy_(const LeabraNetwork& cp);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  int netin_rows_ = 0;
  int netin_prjns_ = 1;
  int netin_units_ = 0;
  void SizeNetinRows();
  // Init_Weights: marks the projections whose draw-independent steps run on their sending
  // groups (see LeabraPrjn::init_on_senders), runs those steps, and clears the marks
  void MarkInitOnSenders();
  void InitOnSenders();
  void ClearInitOnSenders();
  // the task rows into netin_sum, split where the work pays at level lvl
  void FoldNetinRows(float lvl);
  UnitCallThreadMgr::PassCost fold_cost_;
  // the cycle's steps chosen as a whole against the cycle on the calling thread
  UnitCallThreadMgr::SeqCost cycle_cost_;
  static void FoldNetinRange(void* ctx, int st, int ed, int thread_no);
  // a unit step without a thread flag, at its fixed level
  void RunFixedStep(void (Unit::*step)(Network*, int), float level);
  void TI_SendContext(void (LeabraUnit::*send)(Network*, int), void (LeabraUnitSpec::*post)(LeabraUnit*, LeabraNetwork*));
  bool NoPlusTesting() const;
  float PhaseDiffStat(float (LeabraLayerSpec::*op)(LeabraLayer*, LeabraNetwork*), float& val, float& sum, int& cnt);
  static LeabraLayer* LayerOfUnit_slow(const Unit* u);
  // a LeabraUnit step over all units, threaded at lvl when flag is on in thread_flags
  // fused: the step over a range of units in one loop (UnitCallThreadMgr::RunStep)
  void RunUnitStep(void (LeabraUnit::*step)(Network*, int), int flag, float lvl,
                   UnitCallThreadMgr::RangeFun fused = nullptr);
  // the rule and epoch leave out the weight-change passes
  bool dWtExcluded() const;
  // a weight-change unit step with the receivers' averages in the flat arrays
  void RunDwtStep(void (LeabraUnit::*step)(Network*, int));
  void Compute_Inhib_LayGps();
  void Initialize();
  void Destroy() {}
};

#include "LeabraLayer.h"

template <class F> void LeabraNetwork::ForLeabraLayers(F&& f) {
  FOREACH_LEAF(Layer, l, layers) {
    if (l->lesioned() || !l->InheritsFrom(LeabraLayer::StatTypeDef())) continue;
    LeabraLayer* lay = static_cast<LeabraLayer*>(l);
    if (LeabraLayerSpec* ls = lay->GetLeabraLayerSpec()) f(lay, ls);
  }
}

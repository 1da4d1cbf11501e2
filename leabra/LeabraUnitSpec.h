#pragma once
// LeabraUnitSpec: the unit spec of Leabra point neurons -- the parameters every unit of a
// layer shares (activation function, spiking, rates, channels, adaptation, depression, noise,
// dopamine and thalamic modulation) with their derived values, and the sender-based net-input
// steps: when a unit sends its activation change, summing the per-task rows into the
// receivers, and the projections' net-input scales of a receiver.

#include <typeinfo>

#include "UnitSpec.h"
#include "ActAdaptSpec.h"
#include "CIFERSpec.h"
#include "DaModSpec.h"
#include "DepressSpec.h"
#include "FunLookup.h"
#include "LeabraActAvgSpec.h"
#include "LeabraActFunExSpec.h"
#include "LeabraChannels.h"
#include "LeabraDtSpec.h"
#include "MaxDaSpec.h"
#include "MinMaxRange.h"
#include "NoiseAdaptSpec.h"
#include "OptThreshSpec.h"
#include "RandomSpec.h"
#include "Schedule.h"
#include "SpikeFunSpec.h"
#include "SpikeMiscSpec.h"
#include "SynDelaySpec.h"
#include "VChanSpec.h"

class DataTable;
class LeabraLayer;
class LeabraLayerSpec;
class LeabraSendCons;
class LeabraUnit;
class LeabraNetwork;

class LeabraUnitSpec : public UnitSpec {
 public:
  enum ActFun {
    NOISY_XX1 = 0,      // x / (x + 1) convolved with Gaussian noise
    SPIKE = 1,          // discrete spikes (adaptive exponential integrate and fire)
    NOISY_LINEAR = 2,   // thresholded linear convolved with noise
    XX1 = 3,            // x / (x + 1), hard threshold
    LINEAR = 4,         // thresholded linear
  };
  enum NoiseType {
    NO_NOISE = 0,
    VM_NOISE = 1,       // into the membrane potential
    NETIN_NOISE = 2,    // into the excitatory net input
    ACT_NOISE = 3,      // into the activation
  };

  ActFun act_fun;               // activation function
  LeabraActFunExSpec act;       // activation-function parameters for processing
  bool act_lrn_on;              // separate parameters for the activation that XCAL learns from
  LeabraActFunSpec act_lrn;     // learning-activation parameters (XCAL only)
  SpikeFunSpec spike;           // spike conductance alpha function
  SpikeMiscSpec spike_misc;     // further spiking parameters
  OptThreshSpec opt_thresh;     // thresholds that skip work for inactive units
  MaxDaSpec maxda;              // how the settling measure is taken
  MinMaxRange clamp_range;      // range of hard-clamped activations
  MinMaxRange vm_range;         // range of the membrane potential
  RandomSpec v_m_init;          // initial membrane potential
  RandomSpec act_init;          // initial activation
  LeabraDtSpec dt;              // integration rate constants
  LeabraActAvgSpec act_avg;     // rates of the activation averages used by XCAL
  LeabraChannels g_bar;         // maximal conductance of each channel
  LeabraChannels e_rev;         // reversal potential of each channel
  VChanSpec hyst;               // hysteresis (excitatory, voltage-gated) channel
  VChanSpec acc;                // accommodation (inhibitory, voltage-gated) channel
  ActAdaptSpec adapt;           // activation-driven adaptation current
  DepressSpec depress;          // synaptic depression of the sent activation
  SynDelaySpec syn_delay;       // synaptic delay of the sent activation
  CIFERSpec cifer;              // thalamic and deep-layer (5b) mechanism
  DaModSpec da_mod;             // dopamine modulation of activations
  NoiseType noise_type;         // where random noise is added
  RandomSpec noise;             // noise distribution
  NoiseAdaptSpec noise_adapt;   // how the noise variance changes over time
  Schedule noise_sched;         // noise multiplier by cycle or epoch

  FunLookup nxx1_fun;           // noisy XX1 table for act (built, never saved)
  FunLookup noise_conv;         // its Gaussian kernel
  FunLookup lrn_nxx1_fun;       // noisy XX1 table for act_lrn
  FunLookup lrn_noise_conv;     // its Gaussian kernel

  // not reflected: derived after every edit
  LeabraChannels e_rev_sub_thr;       // e_rev.c - act.thr per channel
  LeabraChannels lrn_e_rev_sub_thr;   // e_rev.c - act_lrn.thr per channel
  float thr_sub_e_rev_i = 0.0f;       // act.thr - e_rev.i
  float thr_sub_e_rev_e = 0.0f;       // act.thr - e_rev.e
  float lrn_thr_sub_e_rev_e = 0.0f;   // act_lrn.thr - e_rev.e

  // --- membrane potential and activation (one unit per call; tables read-only while running)
  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;
  virtual void Compute_Conduct(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_Vm(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_ActFmVm(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_ActFmVm_rate(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_ActLrnFmVm_rate(LeabraUnit* u, LeabraNetwork* net);
  virtual float Compute_ActValFmVmVal_rate_impl(float val_sub_thr, LeabraActFunSpec& act_spec, FunLookup& nxx1_fl);
  float Compute_ActValFmVmVal_rate(float val_sub_thr) { return Compute_ActValFmVmVal_rate_impl(val_sub_thr, act, nxx1_fun); }
  virtual void Compute_ActFmVm_spike(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_ClampSpike(LeabraUnit* u, LeabraNetwork* net, float spike_p);
  virtual void Compute_HardClamp(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_HardClampNoClip(LeabraUnit* u, LeabraNetwork* net);
  virtual void ExtToComp(LeabraUnit* u, LeabraNetwork* net);
  virtual void TargExtToComp(LeabraUnit* u, LeabraNetwork* net);
  virtual void CreateNXX1Fun(LeabraActFunSpec& act_spec, FunLookup& nxx1_fl, FunLookup& noise_fl);
  float Compute_EqVm(LeabraUnit* u);

  // --- threshold conductances
  virtual float Compute_IThresh(LeabraUnit* u, LeabraNetwork* net);
  float Compute_EThresh(LeabraUnit* u);
  float Compute_EThreshLrn(LeabraUnit* u);
  float Compute_IThreshStd(LeabraUnit* u, LeabraNetwork* net);
  float Compute_IThreshNoA(LeabraUnit* u, LeabraNetwork* net);
  float Compute_IThreshNoH(LeabraUnit* u, LeabraNetwork* net);
  float Compute_IThreshNoAH(LeabraUnit* u, LeabraNetwork* net);
  float Compute_IThreshAll(LeabraUnit* u, LeabraNetwork* net);
  float Compute_IThreshNoAHB(LeabraUnit* u, LeabraNetwork* net);
  float Compute_IThreshNetinOnly(float netin);
  // the layer spec's inhibition applied to one unit (lspec null: nothing); each first updates the
  // self inhibition g_i_self, which only FF_FB_INHIB layers keep
  void Compute_ApplyInhib(LeabraUnit* u, LeabraLayerSpec* lspec, LeabraNetwork* net, float g_i);
  void Compute_ApplyInhib_LoserGain(LeabraUnit* u, LeabraLayerSpec* lspec, LeabraNetwork* net, float ithr_thr,
                                    float g_i_win, float g_i_lose);
  void Compute_SelfInhib(LeabraUnit* u, LeabraLayerSpec* lspec, LeabraNetwork* net);

  // parameters from biological values of the adaptive exponential integrate-and-fire model
  virtual void BioParams(bool gelin = true, float norm_sec = 0.001f, float norm_volt = 0.1f, float volt_off = -0.1f,
                         float norm_amp = 1.0e-8f, float C_pF = 281.0f, float gbar_l_nS = 10.0f,
                         float gbar_e_nS = 100.0f, float gbar_i_nS = 100.0f, float erev_l_mV = -70.0f,
                         float erev_e_mV = 0.0f, float erev_i_mV = -75.0f, float act_thr_mV = -50.0f,
                         float spk_thr_mV = 20.0f, float exp_slope_mV = 2.0f, float adapt_dt_time_ms = 144.0f,
                         float adapt_vm_gain_nS = 4.0f, float adapt_spk_gain_nA = 0.0805f);
  bool CheckConfig_Unit(Unit* u, bool quiet = false) override { return true; }

  // --- fused passes: one step over the flat units st + 1 .. ed of a network (ctx), for the
  // unit-call manager's ranges. A unit whose spec is exactly LeabraUnitSpec runs the step's
  // body with its inner steps called directly; any other unit its spec's own (virtual) chain.
  static void Compute_NetinInteg_Range(void* ctx, int st, int ed, int thread_no);
  static void Compute_Act_Range(void* ctx, int st, int ed, int thread_no);
  static void Send_NetinDelta_Post_Range(void* ctx, int st, int ed, int thread_no);
  static void Compute_SRAvg_Range(void* ctx, int st, int ed, int thread_no);

  // the family tag every LeabraUnitSpec (and every spec derived from it) carries
  static const char kFamilyTag;
  static LeabraUnitSpec* FromSpec(UnitSpec* us) {
    // the tag first: one compare, no call and no walk up the bases
    return us && us->family_tag == &kFamilyTag ? static_cast<LeabraUnitSpec*>(us) : FromOtherSpec(us);
  }
  static LeabraUnitSpec* FromOtherSpec(UnitSpec* us);

  // the noise value of this step: the trial's stored value, or a fresh draw, scaled by the
  // adaptation mode; draws come from the network's counter-based unit stream
  virtual float Compute_Noise(LeabraUnit* u, LeabraNetwork* net);
  // at trial start: one noise value per unit for the trial (trial_fixed noise)
  virtual void Trial_NoiseInit(LeabraUnit* u, LeabraNetwork* net);

  // sender side of delta net input; thread_no negative outside the unit-call manager
  virtual void Send_NetinDelta(LeabraUnit* u, LeabraNetwork* net, int thread_no);
  // the send decision of Send_NetinDelta: whether u sends this cycle, the change d it sends,
  // and act_sent moved on to what it sent
  bool TakeSendDelta(LeabraUnit* u, float& d) const;
  // sums the task rows into the unit's deltas, after all senders
  virtual void Send_NetinDelta_Post(LeabraUnit* u, LeabraNetwork* net);
  // integrates the sent deltas into net input and synaptic inhibition, adds bias, soft clamp,
  // context and noise, and sets the kWTA threshold i_thr
  virtual void Compute_NetinInteg(LeabraUnit* u, LeabraNetwork* net, int thread_no);
  // spiking units: this cycle's input into the spike buffer, integrated through the alpha
  // function into net (excitatory) or g_i_syn (inhibitory)
  virtual void Compute_NetinInteg_Spike_e(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_NetinInteg_Spike_i(LeabraUnit* u, LeabraNetwork* net);
  // each receiving group's scale_eff, normalised by the summed rel of the unit's excitatory
  // (or inhibitory) projections; savg is the sending layers' expected activity, or below 0 for
  // each sending layer's own (its kwta.pct)
  virtual void Compute_NetinScale(LeabraUnit* u, LeabraNetwork* net, float savg);
  void Compute_NetinScale(LeabraUnit* u, LeabraNetwork* net) { Compute_NetinScale(u, net, -1.0f); }
  // copies the receiving groups' scales into the sending groups that feed them
  virtual void Compute_NetinScale_Senders(LeabraUnit* u, LeabraNetwork* net);

  // --- phase steps: initialisation, decay, trial and settle starts, end of a settle
  void Init_Acts(Unit* u, Network* net) override;
  virtual void Init_Netins(LeabraUnit* u, LeabraNetwork* net);
  // decay 0: none, 1: back to the initial state
  virtual void DecayState(LeabraUnit* u, LeabraNetwork* net, float decay);
  virtual void Trial_Init_Unit(LeabraUnit* u, LeabraNetwork* net, int thread_no);
  virtual void Trial_DecayState(LeabraUnit* u, LeabraNetwork* net);
  virtual void Settle_Init_Unit(LeabraUnit* u, LeabraNetwork* net, int thread_no);
  virtual void Settle_Init_TargFlags(LeabraUnit* u, LeabraNetwork* net);
  virtual void Settle_DecayState(LeabraUnit* u, LeabraNetwork* net);
  // the phase activations (act_m, act_p, ...) by the network's phase order
  virtual void PostSettle(LeabraUnit* u, LeabraNetwork* net);
  virtual void EncodeState(LeabraUnit* u, LeabraNetwork* net);
  void Init_Weights(Unit* u, Network* net) override;
  // act_avg and avg_l back to act.avg_init
  virtual void Init_ActAvg(LeabraUnit* u, LeabraNetwork* net);
  // the unit's spike buffers exist while the function is SPIKE, its delay buffer while
  // syn_delay is on
  virtual void Init_SpikeBuff(LeabraUnit* u);
  virtual void Init_ActBuff(LeabraUnit* u);

  // --- adaptation, depression, channels, modulation (one unit per call)
  virtual void Compute_SelfReg_Cycle(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_SelfReg_Trial(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_ActAdapt_Cycle_rate(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_ActAdapt_Cycle_spike(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_ActAdapt_Trial_rate(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_Depress_Cycle(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_Depress_Trial(LeabraUnit* u, LeabraNetwork* net);
  // this unit's share of the settling measure (the caller takes the maximum)
  virtual float Compute_MaxDa(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_DaMod_PlusCont(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_DaMod_PlusPost(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_ActTimeAvg(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_MidMinus(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_CycSynDep(LeabraUnit* u, LeabraNetwork* net, int thread_no);

  // --- learning: averages, weight changes after the phases, weight updates
  virtual void SetLearnRule(LeabraNetwork* net);
  virtual void SetCurLrate(LeabraNetwork* net, int epoch);
  virtual void Trial_Init_SRAvg(LeabraUnit* u, LeabraNetwork* net);
  virtual void Compute_SRAvg(LeabraUnit* u, LeabraNetwork* net, int thread_no);
  virtual void Compute_dWt_FirstMinus(LeabraUnit* u, LeabraNetwork* net, int thread_no);
  virtual void Compute_dWt_FirstPlus(LeabraUnit* u, LeabraNetwork* net, int thread_no);
  virtual void Compute_dWt_Nothing(LeabraUnit* u, LeabraNetwork* net, int thread_no);
  virtual void Compute_dWt_Norm(LeabraUnit* u, LeabraNetwork* net, int thread_no);
  virtual void Compute_StableWeights(LeabraUnit* u, LeabraNetwork* net, int thread_no);
  void Compute_Weights(Unit* u, Network* net, int thread_no = -1) override;

  // --- statistics (a target is TARG or COMP input)
  float Compute_SSE(Unit* u, Network* net, bool& has_targ) override;
  bool Compute_PRerr(Unit* u, Network* net, float& true_pos, float& false_pos, float& false_neg,
                     float& true_neg) override;
  virtual float Compute_NormErr(LeabraUnit* u, LeabraNetwork* net);
  virtual float Compute_M2SSE(LeabraUnit* u, LeabraNetwork* net, bool& has_targ);

  // --- temporal context and deep layers
  virtual void TI_Compute_Deep5bAct(LeabraUnit* u, LeabraNetwork* net);
  virtual void TI_Send_CtxtNetin(LeabraUnit* u, LeabraNetwork* net, int thread_no);
  virtual void TI_Send_CtxtNetin_Post(LeabraUnit* u, LeabraNetwork* net);
  virtual void TI_Send_Deep5bNetin(LeabraUnit* u, LeabraNetwork* net, int thread_no);
  virtual void TI_Send_Deep5bNetin_Post(LeabraUnit* u, LeabraNetwork* net);
  virtual void TI_Compute_CtxtAct(LeabraUnit* u, LeabraNetwork* net);
  virtual void TI_ClearContext(LeabraUnit* u, LeabraNetwork* net);
  // a sending group's full activation times its weights into the receivers' dst (context
  // and deep-5b sends)
  static void SendFullInto(LeabraSendCons* cg, LeabraNetwork* net, int thread_no, float su_act,
                           float LeabraUnit::*dst);

  // --- graphs into graph_data, or a new analysis table of the project when null
  virtual void GraphVmFun(DataTable* graph_data = nullptr, float g_i = .5f, float min = 0.0f, float max = 1.0f,
                          float incr = .01f);
  virtual void GraphActFmVmFun(DataTable* graph_data = nullptr, float min = .15f, float max = .50f,
                               float incr = .001f);
  virtual void GraphActFmNetFun(DataTable* graph_data = nullptr, float g_i = .5f, float min = 0.0f,
                                float max = 1.0f, float incr = .001f, float g_e_thr = 0.5f, float lin_gain = 10.0f);
  virtual void GraphSpikeAlphaFun(DataTable* graph_data = nullptr, bool force_alpha = false);
  // times nreps exponentials of the given kind and reports the seconds
  virtual void TimeExp(int mode, int nreps = 100000000);

  taString GetTypeDecoKey() const override { return "UnitSpec"; }
  void InitLinks() override;

  TA_BASEFUNS(LeabraUnitSpec, UnitSpec);
 public:
  void Copy_(const LeabraUnitSpec& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override { Defaults_init(); }
  void CheckThisConfig_impl(bool quiet, bool& ok) override;
 private:
  void Defaults_init();
  // the buffers made or released for the current settings, and emptied
  void ResetBuffers(LeabraUnit* u);
  // one weight-change trigger: test is the layer spec's question for this phase
  void Compute_dWt_impl(LeabraUnit* u, LeabraNetwork* net, bool (LeabraLayerSpec::*test)(LeabraLayer*, LeabraNetwork*));
  void UpdateDerived();
  void BuildTables();
  float GeNoBias(const LeabraUnit* u) const;
  void Initialize();
  void Destroy() {}
};

using LeabraUnitSpecRef = taSmartRefT<LeabraUnitSpec>;

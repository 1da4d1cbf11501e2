#pragma once
// LeabraUnit: the state of one Leabra point neuron -- activations by phase and time scale,
// conductances, membrane potential and the sender-based net-input bookkeeping. It holds data
// only: every step is its unit spec's.

#include "Unit.h"
#include "VChanBasis.h"
#include "LeabraInhibSpec.h"
#include "LeabraUnitChans.h"

class LeabraNetwork;
class LeabraLayer;
class LeabraLayerSpec;
class LeabraUnitSpec;
class SynDelaySpec;
class float_CircBuffer;

class LeabraUnit : public Unit {
 public:
  float act_eq;
  float act_nd;
  float act_lrn;
  float act_avg;
  float act_m;
  float act_p;
  float act_dif;
  float act_m2;
  float act_mid;
  float act_dif2;
  float da;
  float avg_ss;
  float avg_s;
  float avg_m;
  float avg_l;
  float thal;
  float deep5b;
  float deep5b_net;
  float act_ctxt;
  float net_ctxt;
  float p_act_p;
  float davg;
  VChanBasis vcb;          // voltage-gated channel basis variables
  LeabraUnitChans gc;      // current channel conductances
  float I_net;
  float v_m;
  float vm_dend;
  float adapt;
  float noise;
  float dav;
  float sev;
  bool in_subgp;           // the unit lives in a unit subgroup
  float net_scale;
  float bias_scale;
  float ctxt_scale;
  float act_sent;
  float net_raw;
  float net_delta;
  float g_i_raw;
  float g_i_delta;
  float g_i_syn;
  float g_i_self;
  float i_thr;
  float spk_amp;
  float misc_1;
  int spk_t;               // ct_cycle at which the unit last spiked; -1 while it has not
  // the unit's own buffers, made and released by its spec's initialisation (not saved)
  float_CircBuffer* spike_e_buf = nullptr;   // excitatory input spikes (spiking units)
  float_CircBuffer* spike_i_buf = nullptr;   // inhibitory input spikes (spiking units)
  float_CircBuffer* act_buf = nullptr;       // delayed activations sent (synaptic delay)

  // the unit-call entries of the sender-based net input: each forwards to the unit spec
  void Send_NetinDelta(Network* net, int thread_no);
  void Send_NetinDelta_Post(Network* net, int thread_no);
  void Trial_NoiseInit(Network* net, int thread_no);
  void Compute_NetinInteg(Network* net, int thread_no);
  // the schedule's other unit-call entries
  void Trial_Init_Unit(Network* net, int thread_no);
  void Settle_Init_Unit(Network* net, int thread_no);
  void Settle_DecayState(Network* net, int thread_no);
  void Compute_NetinScale(Network* net, int thread_no);
  void Compute_NetinScale_Senders(Network* net, int thread_no);
  void Compute_CycSynDep(Network* net, int thread_no);
  void Compute_SRAvg(Network* net, int thread_no);
  void Compute_dWt_FirstMinus(Network* net, int thread_no);
  void Compute_dWt_FirstPlus(Network* net, int thread_no);
  void Compute_dWt_Nothing(Network* net, int thread_no);
  void Compute_dWt_Norm(Network* net, int thread_no);
  void Compute_StableWeights(Network* net, int thread_no);
  void TI_Send_CtxtNetin(Network* net, int thread_no);
  void TI_Send_Deep5bNetin(Network* net, int thread_no);

  // --- forwarders to the unit spec, for scripts and callers (the schedule's per-unit passes
  // call the spec directly). A call without the unit's own network or a Leabra unit spec is
  // refused with an error.
  void Init_ActAvg(LeabraNetwork* net);
  void Init_Netins(LeabraNetwork* net);
  void DecayState(LeabraNetwork* net, float decay);   // 0 no decay, 1 full decay
  void Trial_DecayState(LeabraNetwork* net);
  void Trial_Init_SRAvg(LeabraNetwork* net);
  void Settle_Init_TargFlags(LeabraNetwork* net);
  void Compute_HardClamp(LeabraNetwork* net);
  void Compute_HardClampNoClip(LeabraNetwork* net);
  void ExtToComp(LeabraNetwork* net);
  void TargExtToComp(LeabraNetwork* net);
  float Compute_IThresh(LeabraNetwork* net);
  float Compute_MaxDa(LeabraNetwork* net);
  void Compute_MidMinus(LeabraNetwork* net);
  void PostSettle(LeabraNetwork* net);
  void TI_Compute_Deep5bAct(LeabraNetwork* net);
  void TI_Send_Deep5bNetin_Post(LeabraNetwork* net);
  void TI_Send_CtxtNetin_Post(LeabraNetwork* net);
  void TI_Compute_CtxtAct(LeabraNetwork* net);
  void TI_ClearContext(LeabraNetwork* net);
  void EncodeState(LeabraNetwork* net);
  void Compute_SelfReg_Trial(LeabraNetwork* net);
  float Compute_NormErr(LeabraNetwork* net);
  float Compute_M2SSE(LeabraNetwork* net, bool& has_targ);

  // --- computed here
  // a layer-level inhibition value into gc.i, with the self inhibition of FF_FB_INHIB
  void Compute_ApplyInhib(LeabraLayerSpec* lay_spec, LeabraNetwork* net, float inhib_val);
  // the same with top_val for a unit whose i_thr is at or above thr_cut, else loser_val
  void Compute_ApplyInhib_LoserGain(LeabraLayerSpec* lay_spec, LeabraNetwork* net, float thr_cut, float top_val,
                                    float loser_val);
  // the rule of both, for the layer spec's own pass over its units
  void ApplyInhibVal(const LeabraInhibSpec& inhib, float inhib_val) {
    SelfInhibVal(inhib);
    gc.i = inhib_val + g_i_syn + g_i_self;
  }
  void SelfInhibVal(const LeabraInhibSpec& inhib) {
    if (inhib.type == LeabraInhibSpec::FF_FB_INHIB)
      g_i_self = inhib.dt * inhib.self_fb * act_eq + (1.0f - inhib.dt) * g_i_self;
  }
  // the excitatory conductance that puts the membrane potential exactly at threshold
  float Compute_EThresh();
  // rate-code activation of a value measured from threshold, with the spec's processing
  // parameters and noisy XX1 table
  float Compute_ActValFmVmVal_rate(float val_sub_thr);
  // appends act to act_buf when the delay is on, keeping at most sds.delay values
  void AddToActBuf(SynDelaySpec& sds);
  // the layer that owns the unit, when it is a Leabra layer
  LeabraLayer* own_lay() const;
  // recomputes in_subgp: the unit sits in a sub-group of its layer's unit group
  void GetInSubGp();
  // the base build, then the spec makes or drops the unit's delay buffers
  bool BuildUnits() override;

  // --- script forms of the thread entries (checked as the forwarders are) and of the
  // operations that take out-arguments or objects by reference
  void Trial_Init_Unit_Script(LeabraNetwork* net, int thread_no);
  void Settle_Init_Unit_Script(LeabraNetwork* net, int thread_no);
  void Settle_DecayState_Script(LeabraNetwork* net, int thread_no);
  void Compute_NetinScale_Script(LeabraNetwork* net, int thread_no);
  void Compute_NetinScale_Senders_Script(LeabraNetwork* net, int thread_no);
  void Send_NetinDelta_Script(LeabraNetwork* net, int thread_no);
  void Send_NetinDelta_Post_Script(LeabraNetwork* net);
  void Trial_NoiseInit_Script(LeabraNetwork* net);
  void Compute_NetinInteg_Script(LeabraNetwork* net, int thread_no);
  void Compute_CycSynDep_Script(LeabraNetwork* net, int thread_no);
  void TI_Send_Deep5bNetin_Script(LeabraNetwork* net, int thread_no);
  void TI_Send_CtxtNetin_Script(LeabraNetwork* net, int thread_no);
  void Compute_SRAvg_Script(LeabraNetwork* net, int thread_no);
  void Compute_dWt_FirstMinus_Script(LeabraNetwork* net, int thread_no);
  void Compute_dWt_FirstPlus_Script(LeabraNetwork* net, int thread_no);
  void Compute_dWt_Nothing_Script(LeabraNetwork* net, int thread_no);
  void Compute_dWt_Norm_Script(LeabraNetwork* net, int thread_no);
  void Compute_StableWeights_Script(LeabraNetwork* net, int thread_no);
  void AddToActBuf_Script(SynDelaySpec* sds);

  // u when it is a LeabraUnit, else null
  static LeabraUnit* FromUnit(Unit* u) { return u && u->InheritsFrom(StatTypeDef()) ? static_cast<LeabraUnit*>(u) : nullptr; }

  taString GetTypeDecoKey() const override { return "Unit"; }

  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(LeabraUnit, Unit);
 public:
  void Copy_(const LeabraUnit& cp);
 private:
  // the unit's Leabra spec when net is its own network, else null after an error naming fun
  LeabraUnitSpec* FwdSpec(LeabraNetwork* net, const char* fun);
  void Initialize();
  void Destroy() {}
};

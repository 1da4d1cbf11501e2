#pragma once
// LeabraUnit: the state of one Leabra point neuron -- activations by phase and time scale,
// conductances, membrane potential and the sender-based net-input bookkeeping. It holds data
// only: every step is its unit spec's.

#include "Unit.h"
#include "VChanBasis.h"
#include "LeabraUnitChans.h"

class LeabraNetwork;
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

  // u when it is a LeabraUnit, else null
  static LeabraUnit* FromUnit(Unit* u) { return u && u->InheritsFrom(StatTypeDef()) ? static_cast<LeabraUnit*>(u) : nullptr; }

  taString GetTypeDecoKey() const override { return "Unit"; }

  void CutLinks() override;

  TA_BASEFUNS(LeabraUnit, Unit);
 public:
  void Copy_(const LeabraUnit& cp);
 private:
  void Initialize();
  void Destroy() {}
};

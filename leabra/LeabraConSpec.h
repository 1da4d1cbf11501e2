#pragma once
// LeabraConSpec: the connection spec of every Leabra projection and the base of the
// specialised Leabra connection specs. This side of it scales a projection's strength from
// the expected number of active senders and sends a sender's activation changes into its
// receivers' net input (sender-based delta net input, into exact per-task rows); the
// receiver-based net input serves statistics only. Its learning side (LeabraConSpec_learn.cpp)
// changes and updates weights from the sending side as well, one sending group per call, over
// the group's own value arrays.

#include "ConSpec.h"
#include "Schedule.h"
#include "WtScaleSpec.h"
#include "WtScaleSpecInit.h"
#include "AdaptRelNetinSpec.h"
#include "FunLookup.h"
#include "LearnMixSpec.h"
#include "SAvgCorSpec.h"
#include "StableMixSpec.h"
#include "WtSigSpec.h"
#include "XCalLearnSpec.h"

#include <atomic>
#include <cmath>

class DataTable;
class Layer;
class LeabraLayer;
class LeabraNetwork;
class LeabraRecvCons;
class LeabraSendCons;
class LeabraUnit;

class LeabraConSpec : public ConSpec {
 public:
  enum LeabraConVars {
    PDW = DWT + 1,   // previous delta weight
    LWT,             // learning weight value
    SWT,             // stable weight value
    SRAVG_S,         // short time-scale sender-receiver product average (LeabraSRAvgCon)
    SRAVG_M,         // medium time-scale sender-receiver product average (LeabraSRAvgCon)
  };
  // the network's learning rules, same values
  enum LearnRule {
    CTLEABRA_XCAL = 0,
    LEABRA_CHL = 1,
    CTLEABRA_XCAL_C = 2,
    CTLEABRA_CAL = 3,
  };
  enum LRSValue {
    NO_LRS = 0,
    EPOCH = 1,
    EXT_REW_STAT = 2,
    EXT_REW_AVG = 15,
  };

  LearnRule learn_rule;            // copied from the network
  bool inhib;                      // sends to the receivers' inhibitory input instead of net
  WtScaleSpec wt_scale;            // projection strength (both phases, unless diff_scale_p)
  bool diff_scale_p;               // use wt_scale_p in the plus phase
  WtScaleSpec wt_scale_p;          // plus-phase projection strength
  WtScaleSpecInit wt_scale_init;   // copied into wt_scale at weight initialisation
  bool learn;                      // master switch of learning
  float lrate;                     // learning rate
  float cur_lrate;                 // current learning rate: lrate times the schedule
  LRSValue lrs_value;              // what drives the schedule
  Schedule lrate_sched;            // learning-rate schedule (multiplies lrate)
  bool ignore_unlearnable;         // skip learning on trials the network flags unlearnable
  WtSigSpec wt_sig;                // weight contrast enhancement
  StableMixSpec stable_mix;        // stable versus learning weight mix
  LearnMixSpec lmix;               // Hebbian versus error-driven mix (CHL)
  XCalLearnSpec xcal;              // XCAL parameters
  SAvgCorSpec savg_cor;            // sending-average correction (CHL)
  AdaptRelNetinSpec rel_net_adapt; // adapting rel towards targets by direction
  FunLookup wt_sig_fun;            // table of the weight sigmoid (built, never saved)
  FunLookup wt_sig_fun_inv;        // table of its inverse
  WtSigSpec wt_sig_fun_lst;        // gain and offset the tables were last built for (-1: never)
  float wt_sig_fun_res;            // resolution the tables were last built for (-1: never)

  // cs when it is a LeabraConSpec, else null
  static LeabraConSpec* FromSpec(ConSpec* cs) {
    return cs && cs->InheritsFrom(StatTypeDef()) ? static_cast<LeabraConSpec*>(cs) : nullptr;
  }

  // --- per-connection kernels, public for specialised specs
  static void C_Send_NetinDelta_Thread(float wt, float* send_netin_vec, int ru_idx, float su_act_delta_eff) {
    send_netin_vec[ru_idx] += wt * su_act_delta_eff;
  }
  static void C_Send_NetinDelta_NoThread(float wt, float& ru_net_delta, float su_act_delta_eff) {
    ru_net_delta += wt * su_act_delta_eff;
  }
  static float C_Compute_Netin(float wt, float su_act) { return wt * su_act; }

  // XCAL weight change with the three forms of the adaptive threshold
  void C_Compute_dWt_CtLeabraXCAL_cosdiff_trial(float& dwt, float lrate, float ru_avg_s, float ru_avg_m,
                                                float ru_avg_l, float su_avg_s, float su_avg_m, float su_avg_m_lrn,
                                                float thr_m_mix) const {
    const float srs = ru_avg_s * su_avg_s;
    const float srm = ru_avg_m * su_avg_m;
    float thr = su_avg_m_lrn * ru_avg_l + thr_m_mix * srm;
    if (thr > 1.0f) thr = 1.0f;
    const float sm = xcal.s_mix * srs + xcal.m_mix * srm;
    dwt += lrate * xcal.dWtFun(sm, thr);
  }
  void C_Compute_dWt_CtLeabraXCAL_thrlerr_trial(float& dwt, float lrate, float ru_avg_s, float ru_avg_m,
                                                float ru_avg_l, float su_avg_s, float su_avg_m) const {
    const float srs = ru_avg_s * su_avg_s;
    const float srm = ru_avg_m * su_avg_m;
    const float e = xcal.thr_l_mix * std::fabs(srs - srm);
    float thr = e * su_avg_m * ru_avg_l + (1.0f - e) * srm;
    if (thr > 1.0f) thr = 1.0f;
    const float sm = xcal.s_mix * srs + xcal.m_mix * srm;
    dwt += lrate * xcal.dWtFun(sm, thr);
  }
  void C_Compute_dWt_CtLeabraXCAL_trial(float& dwt, float lrate, float ru_avg_s, float ru_avg_m, float ru_avg_l,
                                        float su_avg_s, float su_avg_m, float su_avg_m_lrn) const {
    const float srs = ru_avg_s * su_avg_s;
    const float srm = ru_avg_m * su_avg_m;
    float thr = xcal.thr_m_mix * srm + su_avg_m_lrn * ru_avg_l;
    if (thr > 1.0f) thr = 1.0f;
    const float sm = xcal.s_mix * srs + xcal.m_mix * srm;
    dwt += lrate * xcal.dWtFun(sm, thr);
  }
  void C_Compute_dWt_CtLeabraXCalC(float& dwt, float ru_avg_s, float ru_avg_m, float ru_avg_l, float su_avg_s,
                                   float su_avg_m) const {
    const float srs = ru_avg_s * su_avg_s;
    const float srm = ru_avg_m * su_avg_m;
    const float sm = xcal.s_mix * srs + xcal.m_mix * srm;
    if (sm < xcal.d_thr) return;
    const float thr = xcal.thr_l_mix * su_avg_m * ru_avg_l + xcal.thr_m_mix * srm;
    dwt += cur_lrate * xcal.dWtFun(sm, thr);
  }
  void C_Compute_dWt_CtLeabraCAL(float& dwt, float sravg_s, float sravg_m, float s_nrm, float m_nrm) const {
    dwt += (s_nrm * sravg_s - m_nrm * sravg_m) * cur_lrate;
  }
  static void C_Compute_SRAvg_ms(float& sravg_s, float& sravg_m, float ru_act, float su_act) {
    const float p = ru_act * su_act;
    sravg_s += p;
    sravg_m += p;
  }
  static void C_Compute_SRAvg_m(float& sravg_m, float ru_act, float su_act) { sravg_m += ru_act * su_act; }
  static void C_Trial_Init_SRAvg(float& sravg_s, float& sravg_m) { sravg_s = sravg_m = 0.0f; }
  static float C_Compute_Hebb(float cg_savg_cor, float lin_wt, float ru_act, float su_act) {
    return ru_act * (su_act * (cg_savg_cor - lin_wt) - (1.0f - su_act) * lin_wt);
  }
  float C_Compute_Err_LeabraCHL(float lin_wt, float ru_act_p, float ru_act_m, float su_act_p, float su_act_m) const {
    float err = ru_act_p * su_act_p - ru_act_m * su_act_m;
    if (lmix.err_sb) err *= err > 0.0f ? 1.0f - lin_wt : lin_wt;
    return err;
  }
  void C_Compute_dWt_LeabraCHL(float& dwt, float heb, float err) const {
    dwt += (lmix.hebb * heb + lmix.err * err) * cur_lrate;
  }
  void C_Compute_dWt_NoHebb(float& dwt, float err) const { dwt += err * cur_lrate; }
  // a NaN change is left out (the caller reports it): it would poison lwt and wt for good
  void C_Compute_Weights_CtLeabraCAL(float& wt, float& dwt, float& pdw, float& lwt, float& swt) const {
    if (dwt != 0.0f && !std::isnan(dwt)) {
      const float lin = wt_sig_fun_inv.Eval(lwt);
      dwt *= dwt > 0.0f ? 1.0f - lin : lin;
      lwt = wt_sig_fun.Eval(lin + dwt);
      C_Compute_EffWt(wt, swt, lwt);
    } else if (dwt != 0.0f) {
      dwt = 0.0f;
    }
    pdw = dwt;
    dwt = 0.0f;
  }
  void C_Compute_Weights_LeabraCHL(float& wt, float& dwt, float& pdw, float& lwt, float& swt) const {
    if (dwt != 0.0f && !std::isnan(dwt)) {
      lwt = wt_sig_fun.Eval(wt_sig_fun_inv.Eval(lwt) + dwt);
      C_Compute_EffWt(wt, swt, lwt);
    } else if (dwt != 0.0f) {
      dwt = 0.0f;
    }
    pdw = dwt;
    dwt = 0.0f;
  }
  void C_Compute_EffWt(float& wt, float swt, float lwt) const { wt = stable_mix.EffWt(swt, lwt); }
  static void C_Compute_StableWeights(float& wt, float& swt, float lwt) { swt = wt = lwt; }

  // --- virtual operations, in the order specialised specs override them
  // the receiving group's scale_eff from the sending layer from (savg: its expected activity
  // fraction for the current settle)
  virtual void Compute_NetinScale(LeabraRecvCons* recv_gp, Layer* from, float savg, bool plus_phase);
  virtual bool IsTICtxtCon() { return false; }
  virtual bool IsDeep5bCon() { return false; }
  virtual void Send_NetinDelta(LeabraSendCons* send_gp, LeabraNetwork* net, int thread_no, float su_act_delta);
  virtual void Compute_dWt_LeabraCHL(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net);
  virtual void Compute_Weights_LeabraCHL(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net);
  virtual void Compute_dWt_CtLeabraXCAL(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net);
  virtual void Compute_Weights_CtLeabraXCAL(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net);
  virtual void Compute_dWt_CtLeabraXCalC(LeabraRecvCons* recv_gp, LeabraUnit* ru, LeabraNetwork* net);
  virtual void Compute_SRAvg(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net, bool do_s);
  virtual void Trial_Init_SRAvg(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net);
  virtual void Compute_dWt_CtLeabraCAL(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net);
  virtual void Compute_Weights_CtLeabraCAL(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net);
  virtual void Compute_dWt_Norm(LeabraRecvCons* recv_gp, LeabraUnit* ru, LeabraNetwork* net);
  virtual void B_Compute_dWt_LeabraCHL(RecvCons* bias, LeabraUnit* u);
  virtual void B_Compute_dWt_CtLeabraXCAL(RecvCons* bias, LeabraUnit* u, LeabraLayer* lay);
  virtual void B_Compute_dWt_CtLeabraCAL(RecvCons* bias, LeabraUnit* u, LeabraLayer* lay);
  virtual void B_Compute_Weights(RecvCons* bias, LeabraUnit* u);
  virtual void Compute_CycSynDep(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net) {}
  virtual void SetCurLrate(LeabraNetwork* net, int epoch);
  virtual void SetLearnRule(LeabraNetwork* net);
  virtual void CreateWtSigFun();
  virtual void LogLrateSched(int epcs_per_step = 50, float n_steps = 7);
  virtual void GraphWtSigFun(DataTable* graph_data = nullptr);
  virtual void GraphXCaldWtFun(DataTable* graph_data = nullptr, float thr_p = 0.25f);
  virtual void GraphXCalSoftBoundFun(DataTable* graph_data = nullptr);

  // the dispatch by learn_rule (nothing unless learn is on)
  void Compute_Leabra_dWt(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net);
  void Compute_Leabra_Weights(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net);
  void B_Compute_Leabra_dWt(RecvCons* bias, LeabraUnit* u, LeabraLayer* lay);
  // the group's savg_cor from the sending layer's activity fraction
  void Compute_SAvgCor(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net);
  void Compute_StableWeights(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net);
  void Compute_CopyWeights(LeabraSendCons* send_gp, LeabraSendCons* src_send_gp, LeabraNetwork* net);
  float SigFmLinWt(float lin_wt) { return wt_sig_fun.Eval(lin_wt); }
  float LinFmSigWt(float sig_wt) { return wt_sig_fun_inv.Eval(sig_wt); }
  // weight changes left out because they were not numbers, since weights were initialised
  int NaNdWtCount() const { return nan_dwt_n_.load(std::memory_order_relaxed); }
  // on the calling thread: reports the first such change once (the updates on worker
  // threads only count them; the unit spec's unthreaded update and each trial's rate
  // update call this)
  void ReportNaNdWt();

  // the worker behind Send_NetinDelta: values holds one value per connection of send_gp
  void Send_NetinDelta_impl(LeabraSendCons* send_gp, LeabraNetwork* net, int thread_no, float su_act_delta,
                            const float* values);
  // the scale record that applies in this phase
  WtScaleSpec& GetWtScale(bool plus_phase) { return (plus_phase && diff_scale_p) ? wt_scale_p : wt_scale; }

  float Compute_Netin(RecvCons* cg, Unit* ru, Network* net) override;
  void Init_Weights(RecvCons* cg, Unit* ru, Network* net) override;
  void C_Init_Weights(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) override;
  void C_Init_Weights_post(BaseCons* cg, int idx, Unit* ru, Unit* su, Network* net) override;
  bool CheckConfig_RecvCons(RecvCons* cg, bool quiet = false) override;

  // information message comparing the older fixed-proportion scale with SLayActScale
  void WtScaleCvt(float slay_kwta_pct = 0.25f, int slay_n_units = 100, int n_recv_cons = 5, bool norm_con_n = true);

  taString GetTypeDecoKey() const override { return "ConSpec"; }
  void InitLinks() override;

  TA_BASEFUNS(LeabraConSpec, ConSpec);
 public:
  void Copy_(const LeabraConSpec& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override;
  bool Init_Weights_Group(RecvCons* cg, Unit* ru, Network* net) override;
  bool Init_Weights_post_Group(BaseCons* cg, Unit* ru, Network* net) override;
  bool Init_dWt_Group(RecvCons* cg, Unit* ru, Network* net) override;
  // what Leabra's own C_Init_Weights sets beside the weight (pdw), and its C_Init_Weights_post
  // (lwt = swt = wt), for every connection of cg: for variants that extend those steps
  void InitLeabraVars_Group(BaseCons* cg, Network* net);
  void InitLeabraPost_Group(BaseCons* cg, Network* net);
 private:
  bool in_uae_;   // member records call the owner's after-edit update: only the first runs
  std::atomic<int> nan_dwt_n_{0};
  bool nan_reported_ = false;
  // counts n NaN changes left out by one group update
  void NoteNaNdWt(int n) {
    if (n > 0) nan_dwt_n_.fetch_add(n, std::memory_order_relaxed);
  }
  DataTable* GraphTable(DataTable* graph_data, const char* suffix);
  template <class K> void WeightsLoop(LeabraSendCons* cg, K kernel);
  void Initialize_learn();
  void Copy_learn(const LeabraConSpec& cp);
  void UpdateAfterEdit_learn();
  void Defaults_init();   // rnd, wt_limits and the learning rates
  void Initialize();
  void Destroy() {}
};

using LeabraConSpecRef = taSmartRefT<LeabraConSpec>;

#pragma once
// LeabraConSpec: the connection spec of every Leabra projection and the base of the
// specialised Leabra connection specs. This side of it scales a projection's strength from
// the expected number of active senders and sends a sender's activation changes into its
// receivers' net input (sender-based delta net input, into exact per-task rows); the
// receiver-based net input serves statistics only.

#include "ConSpec.h"
#include "Schedule.h"
#include "WtScaleSpec.h"
#include "WtScaleSpecInit.h"
#include "AdaptRelNetinSpec.h"

class Layer;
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
  AdaptRelNetinSpec rel_net_adapt; // adapting rel towards targets by direction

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

  // --- virtual operations, in the order specialised specs override them
  // the receiving group's scale_eff from the sending layer from (savg: its expected activity
  // fraction for the current settle)
  virtual void Compute_NetinScale(LeabraRecvCons* recv_gp, Layer* from, float savg, bool plus_phase);
  virtual bool IsTICtxtCon() { return false; }
  virtual bool IsDeep5bCon() { return false; }
  virtual void Send_NetinDelta(LeabraSendCons* send_gp, LeabraNetwork* net, int thread_no, float su_act_delta);
  virtual void Compute_CycSynDep(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net) {}
  virtual void SetCurLrate(LeabraNetwork* net, int epoch);
  virtual void SetLearnRule(LeabraNetwork* net);

  // the worker behind Send_NetinDelta: values holds one value per connection of send_gp
  void Send_NetinDelta_impl(LeabraSendCons* send_gp, LeabraNetwork* net, int thread_no, float su_act_delta,
                            const float* values);
  // the scale record that applies in this phase
  WtScaleSpec& GetWtScale(bool plus_phase) { return (plus_phase && diff_scale_p) ? wt_scale_p : wt_scale; }

  float Compute_Netin(RecvCons* cg, Unit* ru, Network* net) override;
  void Init_Weights(RecvCons* cg, Unit* ru, Network* net) override;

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
 private:
  bool in_uae_;   // member records call the owner's after-edit update: only the first runs
  void Defaults_init();   // rnd, wt_limits and the learning rates
  void Initialize();
  void Destroy() {}
};


#pragma once
// LeabraLayerSpec: the layer spec of Leabra layers -- how active a layer may be (k-winners-
// take-all or feed-forward/feedback inhibition), how inhibition is shared among layers and
// unit groups, clamping, decay, learning-rate modulation and adaptation.

#include "LayerSpec.h"
#include "Layer.h"
#include "SpecPtr.h"
#include "AdaptISpec.h"
#include "ClampSpec.h"
#include "CosDiffLrateSpec.h"
#include "CtLayerInhibMod.h"
#include "DecaySpec.h"
#include "GpInhibSpec.h"
#include "KWTASpec.h"
#include "KwtaTieBreak.h"
#include "LayAbsNetAdaptSpec.h"
#include "LeabraInhibSpec.h"

class LeabraLayer;
class LeabraInhib;
class LeabraNetwork;
class KwtaSortBuff;
class LeabraUnit;
class AvgMaxVals;

class LeabraLayerSpec : public LayerSpec {
 public:
  enum InhibGroup {
    ENTIRE_LAYER = 0,   // the whole layer is one inhibitory group, even with unit groups
    UNIT_GROUPS = 1,    // each unit group is its own inhibitory group
    LAY_AND_GPS = 2,    // layer and groups both; a group gets the larger inhibition
  };

  InhibGroup inhib_group;           // which sets of units form an inhibitory group
  LeabraInhibSpec inhib;            // how inhibition is computed
  KWTASpec kwta;                    // target activity of the whole layer
  KWTASpec gp_kwta;                 // target activity of each unit group
  GpInhibSpec lay_gp_inhib;         // pooling across the layers of a layer group
  GpInhibSpec unit_gp_inhib;        // pooling across the unit groups of the layer
  ClampSpec clamp;                  // hard or soft clamping of external input
  DecaySpec decay;                  // decay of activation state between trials and phases
  CosDiffLrateSpec cos_diff_lrate;  // learning-rate modulation by the cosine difference
  CtLayerInhibMod ct_inhib_mod;     // layer-level inhibition modulation
  KwtaTieBreak tie_brk;             // breaking of kWTA ties
  AdaptISpec adapt_i;               // adaptation of the kWTA point or the inhibitory conductance
  LayAbsNetAdaptSpec abs_net_adapt; // adaptation of the projections' absolute scale

  // first unit of each group that statistics include (value-coding layers skip theirs)
  virtual int LayerStatsStartUnitIdx() { return 0; }
  // true when the layer's unit groups are inhibitory groups of their own under this spec
  bool GroupsApart(const LeabraLayer* lay) const;

  // --- target activity: k and the expected activity pct of the layer and its groups
  virtual void Compute_Active_K(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_Active_K_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                    KWTASpec& kwtspec);
  // live units of the group whose input value reaches kwta.pat_q
  virtual int Compute_Pat_K(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr);

  // --- per cycle: statistics, inhibition, application
  // net input and threshold statistics of the layer, from its groups when they inhibit apart
  virtual void Compute_NetinStats(LeabraLayer* lay, LeabraNetwork* net);
  // net input and threshold statistics of one access unit (the layer or a unit group) into thr
  virtual void Compute_NetinStats_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                      LeabraNetwork* net);
  // the inhibition of the layer and its groups (nothing for a hard-clamped layer)
  virtual void Compute_Inhib(LeabraLayer* lay, LeabraNetwork* net);
  // one group by inhib.type, into thr->i_val
  virtual void Compute_Inhib_impl(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                  LeabraNetwork* net, LeabraInhibSpec& ispec);
  // feed-forward inhibition from the average net input plus integrated feedback inhibition
  // from the average activation, into thr->i_val.kwta
  virtual void Compute_Inhib_FfFb(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                  LeabraNetwork* net, LeabraInhibSpec& ispec);
  // inhibition between the k-th and (k+1)-th highest thresholds
  virtual void Compute_Inhib_kWTA(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                  LeabraNetwork* net, LeabraInhibSpec& ispec);
  // inhibition between the average threshold of the top k and that of the rest
  virtual void Compute_Inhib_kWTA_Avg(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                      LeabraNetwork* net, LeabraInhibSpec& ispec);
  // partitions the group's live units by i_thr: the k_eff highest into act_buf, the rest into
  // inact_buf, repairing last cycle's partition when it still holds every live unit; returns
  // the lowest winner's i_thr in k_net and its position in k_idx
  virtual void Compute_Inhib_kWTA_Sort(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, int nunits,
                                       LeabraInhib* thr, KwtaSortBuff& act_buf, KwtaSortBuff& inact_buf,
                                       int& k_eff, float& k_net, int& k_idx);
  // the sort shared by both kWTA forms: k + extra winners wanted; false (with the kWTA point
  // as the inhibition) for a group of one unit or fewer than min_win winners
  bool SortForKwta(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr, LeabraNetwork* net,
                   LeabraInhibSpec& ispec, int extra, int min_win, int& k_idx);
  // lowers k1_ithr when the k-th and (k+1)-th thresholds nearly tie
  virtual void Compute_Inhib_BreakTie(LeabraInhib* thr);
  // the layer's inhibition shared down to its unit groups
  virtual void Compute_LayInhibToGps(LeabraLayer* lay, LeabraNetwork* net);
  // the continuous-time burst, ringing and final-phase modulation of the computed inhibition
  virtual void Compute_CtDynamicInhib(LeabraLayer* lay, LeabraNetwork* net);
  // the computed inhibition into the units, per group when groups inhibit apart
  virtual void Compute_ApplyInhib(LeabraLayer* lay, LeabraNetwork* net);
  // thr's inhibition into every non-lesioned unit's inhibitory conductance
  virtual void Compute_ApplyInhib_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                      LeabraNetwork* net);
  // average and maximum of the units' gc.i into un_g_i
  virtual void Compute_UnitInhib_AvgMax(LeabraLayer* lay, LeabraNetwork* net);

  // --- slow adaptation
  virtual void AdaptKWTAPt(LeabraLayer* lay, LeabraNetwork* net);
  virtual void AdaptKWTAPt_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                               LeabraNetwork* net);
  virtual void AdaptGBarI(LeabraLayer* lay, LeabraNetwork* net);

  // --- initialisation and structure
  virtual void BuildUnits_Threads(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Init_Weights(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Init_Inhib(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Init_Stats(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Init_Acts(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Init_ActAvg(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Init_Netins(LeabraLayer* lay, LeabraNetwork* net);
  virtual void DecayState(LeabraLayer* lay, LeabraNetwork* net, float decay);
  virtual void SetLearnRule(LeabraLayer* lay, LeabraNetwork* net);
  virtual void SetCurLrate(LeabraLayer* lay, LeabraNetwork* net, int epoch);
  virtual void SetUnitLearnFlags(LeabraLayer* lay, LeabraNetwork* net);

  // --- trial and settle starts
  virtual void Trial_Init_Layer(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Trial_DecayState(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Trial_Init_SRAvg(LeabraLayer* lay, LeabraNetwork* net);
  // k randomly chosen units of each group carry positive noise for the trial
  virtual void Trial_NoiseInit(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Trial_NoiseInit_KPos_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                        LeabraNetwork* net);
  virtual void Settle_Init_Layer(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Settle_Init_TargFlags(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Settle_Init_TargFlags_Layer(LeabraLayer* lay, LeabraNetwork* net);
  // input layers with hard clamping: activations set from the input, inhibition at kwta_pt
  virtual void Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net);
  virtual void ExtToComp(LeabraLayer* lay, LeabraNetwork* net);
  virtual void TargExtToComp(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_ExtraNetin(LeabraLayer* lay, LeabraNetwork* net) {}

  // --- during the phase
  virtual void Compute_SRAvg_State(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_SRAvg_Layer(LeabraLayer* lay, LeabraNetwork* net);
  virtual bool Compute_SRAvg_Test(LeabraLayer* lay, LeabraNetwork* net) { return true; }
  virtual void Compute_MidMinus(LeabraLayer* lay, LeabraNetwork* net);

  // --- phase end
  virtual void PostSettle_Pre(LeabraLayer* lay, LeabraNetwork* net) {}
  virtual void PostSettle(LeabraLayer* lay, LeabraNetwork* net);
  virtual void PostSettle_GetMinus(LeabraLayer* lay, LeabraNetwork* net);
  virtual void PostSettle_GetPlus(LeabraLayer* lay, LeabraNetwork* net);
  virtual void PostSettle_GetMinus2(LeabraLayer* lay, LeabraNetwork* net);
  virtual void PostSettle_GetPhaseDifRatio(LeabraLayer* lay, LeabraNetwork* net);

  // --- learning predicates and trial end
  virtual void Compute_dWt_Layer_pre(LeabraLayer* lay, LeabraNetwork* net) {}
  virtual bool Compute_dWt_FirstMinus_Test(LeabraLayer* lay, LeabraNetwork* net) { return false; }
  virtual bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net);
  virtual bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net);
  virtual bool TI_UpdateContextTest(LeabraLayer* lay, LeabraNetwork* net) { return true; }
  virtual void TI_Compute_Deep5bAct(LeabraLayer* lay, LeabraNetwork* net);
  virtual void TI_Compute_CtxtAct(LeabraLayer* lay, LeabraNetwork* net);
  virtual void TI_ClearContext(LeabraLayer* lay, LeabraNetwork* net);
  virtual void EncodeState(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_SelfReg_Trial(LeabraLayer* lay, LeabraNetwork* net);

  // --- statistics
  virtual void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net);
  // average and maximum of one unit member over a group, from the stats start index
  virtual void Compute_AvgMaxVals_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, AvgMaxVals& vals,
                                      float LeabraUnit::*member);
  virtual void Compute_AvgMaxActs_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr);
  virtual void Compute_Acts_AvgMax(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_ActM_AvgMax(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_ActP_AvgMax(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_ActCtxt_AvgMax(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_MaxDa(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_MaxDa_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                 LeabraNetwork* net);
  virtual void Compute_OutputName(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_OutputName_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                      LeabraNetwork* net);
  virtual float Compute_TopKAvgAct(LeabraLayer* lay, LeabraNetwork* net);
  virtual float Compute_TopKAvgAct_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                       LeabraNetwork* net);
  virtual float Compute_TopKAvgNetin(LeabraLayer* lay, LeabraNetwork* net);
  virtual float Compute_TopKAvgNetin_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                         LeabraNetwork* net);
  virtual float Compute_SSE(LeabraLayer* lay, LeabraNetwork* net, int& n_vals, bool unit_avg = false, bool sqrt = false);
  virtual float Compute_NormErr(LeabraLayer* lay, LeabraNetwork* net);
  virtual float Compute_NormErr_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                    LeabraNetwork* net);
  virtual float Compute_CosErr(LeabraLayer* lay, LeabraNetwork* net, int& n_vals);
  virtual float Compute_CosDiff(LeabraLayer* lay, LeabraNetwork* net);
  virtual float Compute_AvgActDiff(LeabraLayer* lay, LeabraNetwork* net);
  virtual float Compute_TrialCosDiff(LeabraLayer* lay, LeabraNetwork* net);
  virtual float Compute_CosDiff2(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_AbsRelNetin(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_AvgAbsRelNetin(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_TrgRelNetin(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_AdaptRelNetin(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_AdaptAbsNetin(LeabraLayer* lay, LeabraNetwork* net);
  virtual LeabraLayer* FindLayerFmSpec(LeabraLayer* lay, int& prjn_idx, TypeDef* layer_spec);
  virtual LeabraLayer* FindLayerFmSpecExact(LeabraLayer* lay, int& prjn_idx, TypeDef* layer_spec);
  static LeabraLayer* FindLayerFmSpecNet(Network* net, TypeDef* layer_spec);
  virtual void HelpConfig();
  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;

  // the type of the per-group records a layer of this spec makes
  virtual TypeDef* UnGpDataType();

  void InitLinks() override;

  TA_BASEFUNS(LeabraLayerSpec, LayerSpec);
 public:
  void Copy_(const LeabraLayerSpec& cp);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Compute_MemberAvgMax(LeabraLayer* lay, AvgMaxVals LeabraInhib::*rec, float LeabraUnit::*member);
  float Compute_TopKAvg_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                            float LeabraUnit::*member, const char* fun);
  using TopKUgp = float (LeabraLayerSpec::*)(LeabraLayer*, Layer::AccessMode, int, LeabraInhib*, LeabraNetwork*);
  float Compute_TopKAvgLayer(LeabraLayer* lay, LeabraNetwork* net, TopKUgp ugp);
  LeabraLayer* FindLayerFmSpec_impl(LeabraLayer* lay, int& prjn_idx, TypeDef* layer_spec, bool exact);
  void Initialize();
  void Destroy() {}
};

TA_SPECPTR_DECL(LeabraLayerSpec)

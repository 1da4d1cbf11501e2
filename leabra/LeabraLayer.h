#pragma once
// LeabraLayer: a layer of Leabra units under a Leabra unit spec.

#include "Layer.h"
#include "LeabraInhib.h"
#include "LeabraLayerSpec_SPtr.h"
#include "CtSRAvgVals.h"
#include "KwtaSortBuff_List.h"
#include "LeabraUnGpData.h"
#include "LeabraUnGpData_List.h"
#include "LeabraUnit.h"
#include "int_Array.h"

class LeabraNetwork;

class LeabraLayer : public Layer, public LeabraInhib {
 public:
  LeabraLayerSpec_SPtr spec;   // the layer spec
  bool hard_clamped;   // the layer's input is clamped exactly this settle (set by the layer spec)
  CtSRAvgVals sravg_vals;       // sender-receiver average accumulation values of the layer
  float avg_l_avg;              // layer-wise average of the units' avg_l
  float dav;                    // dopamine-like modulatory value
  float sev;                    // serotonin-like modulatory value
  AvgMaxVals avg_netin;         // net input averaged over an epoch-level time scale
  AvgMaxVals avg_netin_sum;     // its sum
  int avg_netin_n;              // number of updates of the sum
  float norm_err;               // normalised binary error of the layer
  float cos_err;                // cosine error of this trial
  float cos_diff;               // cosine of act_p against act_m this trial
  float cos_diff_avg;           // running average of cos_diff
  float cos_diff_lrate;         // learning-rate multiplier from cos_diff and its average
  float cos_err_prv;            // cosine error of the previous trial's p_act_p against the targets
  float cos_err_vs_prv;         // cos_err - cos_err_prv
  float avg_act_diff;           // average act_p - act_m over the layer
  float trial_cos_diff;         // cosine of act_p against p_act_p
  int da_updt;                  // dopamine triggered an update
  LeabraUnGpData_List ungp_data;  // one record per unit group
  int_Array unit_idxs;          // unit indexes for permuted selection
  KwtaSortBuff_List lay_kbuffs; // layer-wide kWTA sort buffers
  KwtaSortBuff_List gp_kbuffs;  // unit-group kWTA sort buffers

  // sort buffers and unit-group data shaped for the current geometry
  virtual void BuildKwtaBuffs();
  virtual void ResetSortBuf();
  KwtaSortBuff_List* SortBuffList(AccessMode acc_md) { return acc_md == ACC_GP ? &gp_kbuffs : &lay_kbuffs; }
  KwtaSortBuff* SortBuff(AccessMode acc_md, KwtaSortBuff_List::StdSortBuffs buff) {
    return SortBuffList(acc_md)->FastEl(buff);
  }
  LeabraUnGpData* UnGpData(int gpidx) { return ungp_data.SafeEl(gpidx); }
  // the record of one access unit: the layer itself, or unit group gpidx
  LeabraInhib* InhibOf(AccessMode acc_md, int gpidx) {
    if (acc_md == ACC_GP && unit_groups) return ungp_data.SafeEl(gpidx);
    return this;
  }

  // the units of one access unit (the layer, or unit group gpidx) by position. The network's
  // flat table holds a layer's leaves contiguously in leaf order, so once the layer is in it a
  // position is one indexed load; before that the group walk finds it.
  struct GroupUnits {
    Unit* const* flat = nullptr;
    const LeabraLayer* lay = nullptr;
    int st = 0;
    int n = 0;
    LeabraUnit* operator[](int i) const {
      return static_cast<LeabraUnit*>(flat ? flat[st + i] : lay->units.Leaf(st + i));
    }
  };
  GroupUnits UnitsOf(Network* net, AccessMode acc_md, int gpidx) const;

  void BuildUnits() override;

  // --- forwarders to the layer spec; the guarded ones do nothing without a spec, the others
  // require one
  void BuildUnits_Threads(Network* net) override;
  void Init_InputData(Network* net) override;
  void Init_Acts(Network* net) override;
  void Init_Weights(Network* net) override;
  float Compute_SSE(Network* net, int& n_vals, bool unit_avg = false, bool sqrt = false) override;
  void SetLearnRule(LeabraNetwork* net);   // guarded
  void Init_ActAvg(LeabraNetwork* net);
  void Init_Netins(LeabraNetwork* net);
  void DecayState(LeabraNetwork* net, float decay);
  void SetCurLrate(LeabraNetwork* net, int epoch);
  void Trial_Init_Layer(LeabraNetwork* net);
  void Trial_DecayState(LeabraNetwork* net);
  void Trial_NoiseInit(LeabraNetwork* net);
  void Trial_Init_SRAvg(LeabraNetwork* net);
  void Compute_Active_K(LeabraNetwork* net);
  void Settle_Init_Layer(LeabraNetwork* net);
  void Settle_Init_TargFlags(LeabraNetwork* net);
  void Settle_Init_TargFlags_Layer(LeabraNetwork* net);
  void Compute_HardClamp(LeabraNetwork* net);
  void ExtToComp(LeabraNetwork* net);
  void TargExtToComp(LeabraNetwork* net);
  void Compute_ExtraNetin(LeabraNetwork* net);
  void Compute_NetinStats(LeabraNetwork* net);
  void Compute_Inhib(LeabraNetwork* net);
  void Compute_LayInhibToGps(LeabraNetwork* net);
  void Compute_ApplyInhib(LeabraNetwork* net);
  void Compute_CycleStats(LeabraNetwork* net);
  float Compute_TopKAvgAct(LeabraNetwork* net);
  float Compute_TopKAvgNetin(LeabraNetwork* net);
  void Compute_MidMinus(LeabraNetwork* net);
  void PostSettle_Pre(LeabraNetwork* net);
  void PostSettle(LeabraNetwork* net);
  void Compute_ActM_AvgMax(LeabraNetwork* net);
  void Compute_ActP_AvgMax(LeabraNetwork* net);
  bool TI_UpdateContextTest(LeabraNetwork* net);
  void TI_Compute_Deep5bAct(LeabraNetwork* net);
  void TI_Compute_CtxtAct(LeabraNetwork* net);
  void TI_ClearContext(LeabraNetwork* net);
  void EncodeState(LeabraNetwork* net);
  void Compute_SelfReg_Trial(LeabraNetwork* net);
  void Compute_SRAvg_State(LeabraNetwork* net);
  void Compute_SRAvg_Layer(LeabraNetwork* net);
  bool Compute_SRAvg_Test(LeabraNetwork* net);
  void Compute_dWt_Layer_pre(LeabraNetwork* net);
  bool Compute_dWt_FirstMinus_Test(LeabraNetwork* net);
  bool Compute_dWt_FirstPlus_Test(LeabraNetwork* net);
  bool Compute_dWt_Nothing_Test(LeabraNetwork* net);
  void SetUnitLearnFlags(LeabraNetwork* net);
  float Compute_NormErr(LeabraNetwork* net);
  float Compute_CosErr(LeabraNetwork* net, int& n_vals);
  float Compute_CosDiff(LeabraNetwork* net);
  float Compute_AvgActDiff(LeabraNetwork* net);
  float Compute_TrialCosDiff(LeabraNetwork* net);
  float Compute_CosDiff2(LeabraNetwork* net);
  void AdaptKWTAPt(LeabraNetwork* net);
  void Compute_AbsRelNetin(LeabraNetwork* net);
  void Compute_AvgAbsRelNetin(LeabraNetwork* net);
  void Compute_TrgRelNetin(LeabraNetwork* net);
  void Compute_AdaptRelNetin(LeabraNetwork* net);
  void Compute_AdaptAbsNetin(LeabraNetwork* net);

  // Inhib_Copy_ from a script: cp is a layer or a unit group's data (a null or other object
  // is an error)
  void Inhib_Copy_Script(taBase* cp);

  // each receiving projection records on the network whether it has inhibitory connections
  void CheckInhibCons(LeabraNetwork* net);

  void CheckSpecs() override;
  bool SetLayerSpec(LayerSpec* sp) override;
  LayerSpec* GetLayerSpec() override { return spec.SPtr(); }
  LeabraLayerSpec* GetLeabraLayerSpec() const { return spec.SPtr(); }
  // a context layer takes one update at its next hard clamp
  void TriggerContextUpdate() override;

  void InitLinks() override;
  void CutLinks() override;
 protected:
  bool FwdBad(LeabraNetwork* net, const char* fun) const;
  void UpdateAfterEdit_impl() override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(LeabraLayer, Layer);
 public:
  void Copy_(const LeabraLayer& cp);
 private:
  void Initialize();
  void Destroy() {}
};

using LeabraLayerRef = taSmartRefT<LeabraLayer>;
using LeabraLayerPtr = taSmartPtrT<LeabraLayer>;   // holds a reference count

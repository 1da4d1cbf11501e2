#pragma once
// ExtRewLayerSpec: turns the outcome of a trial into an external reward. The minus phase shows
// "no reward"; at the start of the first plus phase the reward is computed from the errors of
// the output layers, from a target given to the value unit, or from a dopamine value, clamped as
// a scalar-value pattern, stored in the value units' dav and published on the network (ext_rew,
// ext_rew_avail, norew_val). Its units take no part in the network's unit passes.

#include "AvgExtRewSpec.h"
#include "ExtRewSpec.h"
#include "OutErrSpec.h"
#include "ScalarValLayerSpec.h"

class ExtRewLayerSpec : public ScalarValLayerSpec {
 public:
  enum RewardType {
    OUT_ERR_REW = 0,   // from the errors of marked output layers, on trials RewTarg signals
    EXT_REW = 1,       // a target given to the value unit; norew_val means no reward
    DA_REW = 2,        // the value unit's dav; norew_val means no reward
  };

  RewardType rew_type;   // where the reward comes from
  AvgExtRewSpec avg_rew;
  OutErrSpec out_err;
  ExtRewSpec rew;

  virtual void Compute_Rew(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_OutErrRew(LeabraLayer* lay, LeabraNetwork* net);
  // whether output error counts this trial: RewTarg's unit above .5
  virtual bool OutErrRewAvail(LeabraLayer* lay, LeabraNetwork* net);
  // 1 correct, 0 error (graded between), -1 when no marked layer gives information
  virtual float GetOutErrRew(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_ExtRew(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_DaRew(LeabraLayer* lay, LeabraNetwork* net);
  // reward er into value unit u of the group, which is then clamped
  virtual void Compute_UnitDa(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, float er, LeabraUnit* u,
                              LeabraNetwork* net);
  virtual void Compute_NoRewAct(LeabraLayer* lay, LeabraNetwork* net);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void BuildUnits_Threads(LeabraLayer* lay, LeabraNetwork* net) override;
  void Trial_Init_Layer(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_SRAvg_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  void HelpConfig() override;

  TA_SIMPLE_BASEFUNS(ExtRewLayerSpec, ScalarValLayerSpec);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  // the value-unit pass of the reward forms that read er per group (EXT_REW, DA_REW)
  void Compute_GroupRew(LeabraLayer* lay, LeabraNetwork* net, float LeabraUnit::*src);
  void Initialize();
  void Destroy() {}
};

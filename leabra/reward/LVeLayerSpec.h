#pragma once
// LVeLayerSpec: the excitatory learned-value layer. It learns which network states go with
// primary value, but only on trials with an external reward or a detected primary value;
// between those its activation is the value the current state predicts, and the change of
// that value from one trial to the next is the LV part of the dopamine.

#include "LVMiscSpec.h"
#include "PVLVLayerSpec.h"

class LVeLayerSpec : public PVLVLayerSpec {
 public:
  LVMiscSpec lv;   // misc parameters of the LV computation (only the LVe instance is used for dopamine)

  virtual void Compute_LVPlusPhaseDwt(LeabraLayer* lay, LeabraNetwork* net);
  virtual float Compute_LVDa(LeabraLayer* lve_lay, LeabraLayer* lvi_lay, LeabraNetwork* net);
  virtual float Compute_LVDa_ugp(LeabraLayer* lve_lay, LeabraLayer* lvi_lay, Layer::AccessMode lve_acc_md,
                                 int lve_gpidx, Layer::AccessMode lvi_acc_md, int lvi_gpidx, LeabraNetwork* net);
  virtual void Update_LVPrior(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Update_LVPrior_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, bool er_avail);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Init_Weights(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  void PostSettle(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_SRAvg_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  void Compute_dWt_Layer_pre(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return LearnTrial(net); }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return LearnTrial(net); }
  void HelpConfig() override;

  // the last phase of a trial with an external reward or a detected primary value
  static bool LearnTrial(const LeabraNetwork* net);

  TA_SIMPLE_BASEFUNS(LVeLayerSpec, PVLVLayerSpec);
 private:
  void Initialize() { PVInit(); }
  void Destroy() {}
};

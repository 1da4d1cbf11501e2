#pragma once
// PViLayerSpec: the primary-value inhibitory layer. It learns, on every trial, to expect the
// primary reward actually received (or the no-reward value) and supplies the PV part of the
// dopamine signal: pvd = PVe - max(PVi, min_pvi), with or without the prior delta.

#include "PVLVLayerSpec.h"
#include "PVMiscSpec.h"

class PViLayerSpec : public PVLVLayerSpec {
 public:
  PVMiscSpec pv;   // misc parameters for the PV computation

  virtual void Compute_PVPlusPhaseDwt(LeabraLayer* lay, LeabraNetwork* net);
  virtual float Compute_PVDa(LeabraLayer* lay, LeabraNetwork* net);
  virtual float Compute_PVDa_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, float pve_val,
                                 LeabraNetwork* net);
  virtual void Update_PVPrior(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Update_PVPrior_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, bool er_avail);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  void PostSettle(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_SRAvg_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  void Compute_dWt_Layer_pre(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return LastPhase(net); }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return LastPhase(net); }
  void HelpConfig() override;

  TA_SIMPLE_BASEFUNS(PViLayerSpec, PVLVLayerSpec);
 private:
  void Initialize() { PVInit(); }
  void Destroy() {}
};

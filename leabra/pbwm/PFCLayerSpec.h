#pragma once
// PFCLayerSpec: a prefrontal working-memory layer of the gating circuit. It uses the temporal
// integration (deep context) machinery, but a stripe's context is replaced only when the basal
// ganglia gate that stripe. The spec keeps the stripe records in step with the SNr/thalamus
// layer, opens the deep-gated projections of a stripe and weakens its old context at gating,
// damps stripes that have neither gated nor maintain anything, and ends maintenance after
// gate.max_maint trials. Most per-unit work is in PFCUnitSpec.

#include "LeabraLayerSpec.h"
#include "PFCGateSpec.h"
#include "SNrThalLayerSpec.h"

class PFCLayerSpec : public LeabraLayerSpec {
 public:
  SNrThalLayerSpec::GatingTypes pfc_type;   // gating type of the stripes (one single type)
  PFCGateSpec gate;                         // gating parameters

  virtual LeabraLayer* SNrThalLayer(LeabraLayer* lay);
  virtual LeabraLayer* SNrThalStartIdx(LeabraLayer* lay, int& snr_st_idx, int& n_in, int& n_mnt, int& n_out,
                                       int& n_mnt_out, int& n_out_mnt);
  virtual void CopySNrThalGpData(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_GateCycle(LeabraLayer* lay, LeabraNetwork* net);
  virtual void GateOnDeepPrjns_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  virtual void Compute_PreGatedAct(LeabraLayer* lay, LeabraNetwork* net);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Trial_Init_Layer(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  void PostSettle(LeabraLayer* lay, LeabraNetwork* net) override;
  void TI_ClearContext(LeabraLayer* lay, LeabraNetwork* net) override;
  void HelpConfig() override;
  TypeDef* UnGpDataType() override;

  TA_BASEFUNS(PFCLayerSpec, LeabraLayerSpec);
 public:
  void Copy_(const PFCLayerSpec& cp) {
    pfc_type = cp.pfc_type;
    gate = cp.gate;
  }
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override;
 private:
  void Defaults_init();
  void Initialize();
  void Destroy() {}
};

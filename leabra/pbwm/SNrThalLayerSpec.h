#pragma once
// SNrThalLayerSpec: the SNr/thalamus layer of the gating circuit. One unit per stripe, driven by
// the Matrix Go layers; within a window of cycles a stripe whose unit reaches go_thr fires Go
// once per trial, freezing its activation (act_mid) and updating its PBWMUnGpData record, which
// the Matrix and PFC layers read. The layer never learns.
//
// Stripes are ordered by gating type: INPUT, MNT, MNT_OUT, OUTPUT, OUT_MNT; the count of each is
// the number of unit groups of the Matrix Go layers of that type that project here.

#include "LeabraLayerSpec.h"
#include "SNrThalMiscSpec.h"

class PBWMUnGpData;

class SNrThalLayerSpec : public LeabraLayerSpec {
 public:
  enum GatingTypes {
    NO_GATE_TYPE = 0x0,
    INPUT = 0x1,
    MNT = 0x2,
    OUTPUT = 0x4,
    MNT_OUT = 0x8,
    OUT_MNT = 0x10,
    IN_MNT_OUT = INPUT | MNT | OUTPUT,
  };

  GatingTypes gating_types;   // types of the stripes present: rewritten from the Matrix Go inputs
  SNrThalMiscSpec snrthal;    // gating threshold and window

  virtual void GatingTypesNStripes(LeabraLayer* lay, int& n_in, int& n_mnt, int& n_out, int& n_mnt_out,
                                   int& n_out_mnt);
  // index of the first stripe of gating_type within lay (-1 for a combination or none)
  virtual int SNrThalStartIdx(LeabraLayer* lay, GatingTypes gating_type, int& n_in, int& n_mnt, int& n_out,
                              int& n_mnt_out, int& n_out_mnt);
  virtual void Init_GateStats(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_GateActs(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_GateStats(LeabraLayer* lay, LeabraNetwork* net);
  // empties stripe (mnt_count -1); false and a report for a stripe the layer does not have
  virtual bool ResetMntCount(LeabraLayer* lay, int stripe);

  // the record of one stripe, or null outside the layer's stripes
  static PBWMUnGpData* StripeData(LeabraLayer* lay, int stripe);
  // for a Matrix or PFC layer lay (whose spec is ls) of gating type type: the SNr/thalamus layer
  // it receives from (first in projection order, or null), the index of lay's first stripe in
  // it and its five stripe counts
  static LeabraLayer* PartnerStartIdx(LeabraLayerSpec* ls, LeabraLayer* lay, GatingTypes type, int& snr_st_idx,
                                      int& n_in, int& n_mnt, int& n_out, int& n_mnt_out, int& n_out_mnt);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Init_Weights(LeabraLayer* lay, LeabraNetwork* net) override;
  void Trial_Init_Layer(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_MidMinus(LeabraLayer* lay, LeabraNetwork* net) override {}
  void TI_ClearContext(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_SRAvg_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  void HelpConfig() override;
  TypeDef* UnGpDataType() override;

  TA_SIMPLE_BASEFUNS(SNrThalLayerSpec, LeabraLayerSpec);
 protected:
  void Defaults_impl() override;
 private:
  void Defaults_init();
  void Initialize();
  void Destroy() {}
};

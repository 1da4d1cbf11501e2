#pragma once
// VTALayerSpec: the ventral tegmental area of the extended dopamine circuit. Every cycle it
// computes one phasic dopamine value from PPTg bursts, LHbRMTg dips and the positive primary
// value less the VS patch indirect prediction, publishes it on the network and in its units,
// and sends it into the dav of every unit its units project to.

#include "LVBlockSpec.h"
#include "LayerReportOnce.h"
#include "LeabraLayerSpec.h"
#include "gdPVLVDaSpec.h"

class VTALayerSpec : public LeabraLayerSpec {
 public:
  gdPVLVDaSpec da;        // parameters for the pvlv da computation
  LVBlockSpec lv_block;   // how LV signals are blocked by PV and LHbRMTg dip signals

  // each live unit's act (dopamine plus tonic level) into the dav of the units it projects to
  virtual void Send_Da(LeabraLayer* lay, LeabraNetwork* net);
  // the dopamine of this cycle from the inputs' average activations
  virtual void Compute_Da(LeabraLayer* lay, LeabraNetwork* net);
  // the four input layers, found through the MarkerConSpec projections of the first unit
  virtual bool GetRecvLayers(LeabraLayer* lay, LeabraLayer*& pptg_lay, LeabraLayer*& lhb_lay,
                             LeabraLayer*& pospv_lay, LeabraLayer*& vspatch_lay);

  void Defaults_impl() override;
  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_NetinStats(LeabraLayer* lay, LeabraNetwork* net) override {}
  void Compute_Inhib(LeabraLayer* lay, LeabraNetwork* net) override {}
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_SRAvg_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  void HelpConfig() override;

  TA_SIMPLE_BASEFUNS(VTALayerSpec, LeabraLayerSpec);
 private:
  LayerReportOnce missing_reported_;   // layers whose missing inputs were reported
  void Initialize();
  void Destroy() {}
};

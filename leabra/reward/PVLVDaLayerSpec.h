#pragma once
// PVLVDaLayerSpec: the PVLV dopamine layer. Every cycle it combines the PV dopamine of the PVi
// layer, the LV dopamine of the LVe/LVi layers and, if present, the novelty dopamine, choosing
// PV when a primary value is present or expected, shows the result as its units' activation
// and sends it into the dav of every unit its units project to.

#include "LayerReportOnce.h"
#include "LeabraLayerSpec.h"
#include "PVLVDaSpec.h"

class PVLVDaLayerSpec : public LeabraLayerSpec {
 public:
  PVLVDaSpec da;   // parameters for the pvlv da computation

  // each live unit's act (dopamine plus tonic level) into the dav of the units it projects to
  virtual void Send_Da(LeabraLayer* lay, LeabraNetwork* net);
  // the dopamine of this cycle from the PVLV layers this layer receives from
  virtual void Compute_Da(LeabraLayer* lay, LeabraNetwork* net);

  void Defaults_impl() override;
  // the layer settings go back to their defaults, the dopamine parameters stay
  void DefaultsMembers() override;
  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_NetinStats(LeabraLayer* lay, LeabraNetwork* net) override {}
  void Compute_Inhib(LeabraLayer* lay, LeabraNetwork* net) override {}
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_SRAvg_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  void HelpConfig() override;

  TA_SIMPLE_BASEFUNS(PVLVDaLayerSpec, LeabraLayerSpec);
 private:
  LayerReportOnce missing_reported_;   // layers whose missing inputs were reported
  void SetDa(LeabraLayer* lay, LeabraNetwork* net, float dav);
  void Initialize();
  void Destroy() {}
};

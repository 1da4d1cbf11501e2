#pragma once
// TdLayerSpec: computes the temporal-difference error td = (integration value now) -
// (integration value of the minus phase) every cycle, shows it in its units and sends it into
// the dav of every unit it projects to. It never learns.

#include "LeabraLayerSpec.h"

class TdLayerSpec : public LeabraLayerSpec {
 public:
  // the layer's dav and every unit's ext to 0, units marked as input
  virtual void Compute_ZeroAct(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_Td(LeabraLayer* lay, LeabraNetwork* net);
  // each unit's act into the dav of the units it sends to
  virtual void Send_Td(LeabraLayer* lay, LeabraNetwork* net);

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_SRAvg_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  void HelpConfig() override;
  void Defaults_impl() override;

  TA_BASEFUNS_NOCOPY(TdLayerSpec, LeabraLayerSpec);
 private:
  void Defaults_init();
  void Initialize() { Defaults_init(); }
  void Destroy() {}
};

#pragma once
// LHbRMTgUnitSpec: combined lateral habenula / RMTg units. Each unit weighs how much the
// ventral-striatum patch and matrix inputs and the positive and negative primary-value
// drivers disagree, per input pathway (told apart by the sending layer's name), and shows the
// resulting dopamine dip as a positive activation that the VTA subtracts.

#include "LHbRMTgGains.h"
#include "LeabraUnitSpec.h"

class BaseCons;

class LHbRMTgUnitSpec : public LeabraUnitSpec {
 public:
  enum Pathway {
    PATCH_IND = 0,
    PATCH_DIR,
    MATRIX_IND,
    MATRIX_DIR,
    POS_PV,
    NEG_PV,
    N_PATHWAYS,   // also: none of these
  };

  LHbRMTgGains gains;   // gain parameters (multiplicative constants) for the input sources

  // the pathway of a sending layer, by its name; N_PATHWAYS when it is none of them
  static Pathway PathwayOfLayerName(const taString& nm);
  static Pathway PathwayOf(const BaseCons* recv_gp);

  void Compute_NetinInteg(LeabraUnit* u, LeabraNetwork* net, int thread_no) override;
  void PostSettle(LeabraUnit* u, LeabraNetwork* net) override;
  bool CheckConfig_Unit(Unit* u, bool quiet = false) override;
  void HelpConfig();

  TA_SIMPLE_BASEFUNS(LHbRMTgUnitSpec, LeabraUnitSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};

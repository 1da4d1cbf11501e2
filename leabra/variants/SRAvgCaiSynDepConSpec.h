/*
 * Declares a connection spec that extends LeabraConSpec with two further values per connection and
 * overrides the hooks for weight set-up, configuration checks, the weight change and the
 * depression step of a cycle.
 */
#pragma once
// SRAvgCaiSynDepConSpec: calcium-based depression at the cycle level together with XCAL
// learning from connection-level sender-receiver averages.

#include "CaiSynDepSpec.h"
#include "EffWtSlots.h"
#include "LeabraSendCons.h"
#include "SRAvgCaiSynDepCon.h"

class SRAvgCaiSynDepConSpec : public LeabraConSpec {
 public:
  // The indices run on from SRAVG_M, so EFFWT and CAI do not overlap it or the variables numbered
  // below it; Initialize names SRAvgCaiSynDepCon as the smallest connection type.
  enum SRAvgCaiSynDepConVars { EFFWT = SRAVG_M + 1, CAI };   // effective weight, calcium
  CaiSynDepSpec ca_dep;   // calcium-based depression of synaptic efficacy
  LEABRA_CAI_KERNELS

  LEABRA_EFFWT_SLOTS(SRAvgCaiSynDepCon, EFFWT)
  void C_Init_Weights_post(BaseCons* cg, int idx, Unit* ru, Unit* su, Network* net) override;
  bool CheckConfig_RecvCons(RecvCons* cg, bool quiet = false) override;
  void Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_CycSynDep(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_Cai(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net);
  void Init_SdEffWt(LeabraSendCons* cg);
  void Init_SdEffWt(LeabraRecvCons* cg, LeabraNetwork* net);

  TA_SIMPLE_BASEFUNS(SRAvgCaiSynDepConSpec, LeabraConSpec);
 protected:
  bool Init_Weights_post_Group(BaseCons* cg, Unit* ru, Network* net) override;
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize() { min_obj_type = SRAvgCaiSynDepCon::StatTypeDef(); }
  void Destroy() {}
};

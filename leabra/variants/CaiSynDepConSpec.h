#pragma once
// CaiSynDepConSpec: synaptic depression at the cycle level through postsynaptic calcium:
// calcium integrates joint activity, and above its threshold it scales the sent effective
// weight effwt down from wt.

#include "CaiSynDepCon.h"
#include "CaiSynDepSpec.h"
#include "EffWtSlots.h"
#include "LeabraSendCons.h"

class CaiSynDepConSpec : public LeabraConSpec {
 public:
  enum CaiSynDepConVars { EFFWT = SWT + 1, CAI };   // effective weight, calcium
  CaiSynDepSpec ca_dep;   // calcium-based depression of synaptic efficacy
  LEABRA_CAI_KERNELS

  LEABRA_EFFWT_SLOTS(CaiSynDepCon, EFFWT)
  void C_Init_Weights_post(BaseCons* cg, int idx, Unit* ru, Unit* su, Network* net) override;
  void Compute_CycSynDep(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_Cai(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net);
  void Init_SdEffWt(LeabraSendCons* cg);
  void Init_SdEffWt(LeabraRecvCons* cg, LeabraNetwork* net);

  TA_SIMPLE_BASEFUNS(CaiSynDepConSpec, LeabraConSpec);
 protected:
  bool Init_Weights_post_Group(BaseCons* cg, Unit* ru, Network* net) override;
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize() { min_obj_type = CaiSynDepCon::StatTypeDef(); }
  void Destroy() {}
};

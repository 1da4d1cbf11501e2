#pragma once
// CycleSynDepConSpec: synaptic depression at the cycle level (the simpler form). Connections
// send their effective weight effwt, which joint sender-receiver activity depletes and which
// recovers toward wt, on the cycles the network's depression interval selects.

#include "CycleSynDepCon.h"
#include "CycleSynDepSpec.h"
#include "EffWtSlots.h"
#include "LeabraSendCons.h"

class CycleSynDepConSpec : public LeabraConSpec {
 public:
  enum CycleSynDepConVars { EFFWT = SWT + 1 };   // effective weight, sent in place of wt
  CycleSynDepSpec syn_dep;   // synaptic depression specifications

  void C_Compute_CycSynDep(float& effwt, float wt, float ru_act, float su_act) const {
    syn_dep.Depress(effwt, wt, ru_act, su_act);
  }
  static void C_Reset_EffWt(float& effwt, float wt) { effwt = wt; }

  LEABRA_EFFWT_SLOTS(CycleSynDepCon, EFFWT)
  void C_Init_Weights_post(BaseCons* cg, int idx, Unit* ru, Unit* su, Network* net) override;
  void Compute_CycSynDep(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  virtual void Reset_EffWt(LeabraSendCons* cg);
  virtual void Reset_EffWt(LeabraRecvCons* cg, LeabraNetwork* net);

  TA_SIMPLE_BASEFUNS(CycleSynDepConSpec, LeabraConSpec);
 protected:
  bool Init_Weights_post_Group(BaseCons* cg, Unit* ru, Network* net) override;
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize() { min_obj_type = CycleSynDepCon::StatTypeDef(); }
  void Destroy() {}
};

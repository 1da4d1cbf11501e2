#pragma once
// TrialSynDepConSpec: synaptic depression at the trial level. Connections send their
// effective weight effwt; right after each learning step's weight change, effwt recovers
// toward wt and is depleted in proportion to the sender's activity.

#include "EffWtSlots.h"
#include "LeabraSendCons.h"
#include "TrialSynDepCon.h"
#include "TrialSynDepSpec.h"

class TrialSynDepConSpec : public LeabraConSpec {
 public:
  enum TrialSynDepConVars { EFFWT = SWT + 1 };   // effective weight, sent in place of wt
  TrialSynDepSpec syn_dep;   // synaptic depression specifications

  void C_Depress_Wt(float& effwt, float wt, float su_act) const {
    effwt += syn_dep.rec * (wt - effwt) - syn_dep.depl * su_act * wt;
    if (effwt > wt) effwt = wt;
    if (wt_limits.min > effwt) effwt = wt_limits.min;
  }
  static void C_Reset_EffWt(float& effwt, float wt) { effwt = wt; }

  LEABRA_EFFWT_SLOTS(TrialSynDepCon, EFFWT)
  void C_Init_Weights_post(BaseCons* cg, int idx, Unit* ru, Unit* su, Network* net) override;
  void Compute_dWt_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_dWt_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  virtual void Depress_Wt(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net);
  virtual void Reset_EffWt(LeabraSendCons* cg);
  virtual void Reset_EffWt(LeabraRecvCons* cg, LeabraNetwork* net);

  TA_SIMPLE_BASEFUNS(TrialSynDepConSpec, LeabraConSpec);
 protected:
  bool Init_Weights_post_Group(BaseCons* cg, Unit* ru, Network* net) override;
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize() { min_obj_type = TrialSynDepCon::StatTypeDef(); }
  void Destroy() {}
};

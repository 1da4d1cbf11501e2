#pragma once
// PVConSpec: the delta rule of the PVLV value layers, (receiver plus - minus) times the
// sender's plus-phase activation, under every network learning rule. No Hebbian term; soft
// bounding only when lmix.err_sb is on.

#include "DeltaRuleSlots.h"
#include "LeabraConSpec.h"

class PVConSpec : public LeabraConSpec {
 public:
  enum SendActVal {
    ACT_P = 0,     // plus-phase activation
    ACT_MID = 1,   // mid-minus activation (not typically used)
  };
  SendActVal send_act;   // which sending activation enters the delta rule

  void C_Compute_Weights_CtLeabraXCAL(float& wt, float& dwt, float& pdw, float& lwt, float swt) const {
    if (dwt != 0.0f) {
      const float lin = wt_sig_fun_inv.Eval(lwt);
      if (lmix.err_sb) dwt *= dwt > 0.0f ? 1.0f - lin : lin;
      lwt = wt_sig_fun.Eval(lin + dwt);
      C_Compute_EffWt(wt, swt, lwt);
    }
    pdw = dwt;
    dwt = 0.0f;
  }

  LEABRA_DELTA_RULE_SLOTS
  void Compute_Weights_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_Weights_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {
    Compute_Weights_CtLeabraXCAL(cg, su, net);
  }

  TA_SIMPLE_BASEFUNS(PVConSpec, LeabraConSpec);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override;
  void PVDeltaInit();   // the delta-rule settings (no learning rate)
 private:
  void Initialize();
  void Destroy() {}
};

#pragma once
// XCalCHLConSpec: standard contrastive Hebbian learning (plus against minus phase) in a
// network that runs XCAL or CAL, switched by use_chl; without it the spec is a plain
// LeabraConSpec.

#include "LeabraConSpec.h"

class XCalCHLConSpec : public LeabraConSpec {
 public:
  bool use_chl;   // CHL learning instead of the network's XCAL or CAL rule

  void Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_Weights_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_dWt_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_Weights_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  // one bias rule for both the XCAL and the CAL slot
  void B_Compute_dWt_XCalCHL(RecvCons* bias, LeabraUnit* u);
  void B_Compute_dWt_CtLeabraXCAL(RecvCons* bias, LeabraUnit* u, LeabraLayer* lay) override {
    B_Compute_dWt_XCalCHL(bias, u);
  }
  void B_Compute_dWt_CtLeabraCAL(RecvCons* bias, LeabraUnit* u, LeabraLayer* lay) override {
    B_Compute_dWt_XCalCHL(bias, u);
  }

  TA_SIMPLE_BASEFUNS(XCalCHLConSpec, LeabraConSpec);
 private:
  void Initialize() { use_chl = true; }
  void Destroy() {}
};

#pragma once
// CerebPfPcConSpec: parallel fibre to Purkinje cell. Learning is driven by the error the
// inferior olive clamps onto the Purkinje unit as targ: none (targ 0) and the weights of
// granule units in their learning window grow slowly; an error and they shrink (LTD).

#include "LeabraConSpec.h"

class CerebPfPcConSpec : public LeabraConSpec {
 public:
  float nerr_lrate;   // no-error growth rate, relative to cur_lrate

  void C_Compute_dWt_PfPc(float& dwt, float su_act_lrn, float ru_act, float ru_targ) const {
    if (ru_targ != 0.0f) dwt -= ru_targ * cur_lrate * su_act_lrn * ru_act;
    else dwt += nerr_lrate * cur_lrate * su_act_lrn;
  }

  void Compute_dWt_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {
    CerebPfPcConSpec::Compute_dWt_CtLeabraXCAL(cg, su, net);
  }
  void Compute_Weights_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {
    CerebPfPcConSpec::Compute_Weights_CtLeabraXCAL(cg, su, net);
  }
  void Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_dWt_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {
    CerebPfPcConSpec::Compute_dWt_CtLeabraXCAL(cg, su, net);
  }

  TA_SIMPLE_BASEFUNS(CerebPfPcConSpec, LeabraConSpec);
 private:
  void Initialize();
  void Destroy() {}
};

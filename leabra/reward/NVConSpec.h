#pragma once
// NVConSpec: the PV delta rule with a weight decay at every weight update, which slowly
// restores the novelty of inputs not seen for a while.

#include "PVConSpec.h"

class NVConSpec : public PVConSpec {
 public:
  float decay;   // decay of the weights at every update, times the learning rate

  void C_Compute_Weights_NV(float& wt, float& dwt, float& pdw, float& lwt, float swt, float decay_lrate) const {
    const float lin = wt_sig_fun_inv.Eval(lwt);
    dwt -= lin * decay_lrate;
    if (dwt != 0.0f) {
      if (lmix.err_sb) dwt *= dwt > 0.0f ? 1.0f - lin : lin;
      lwt = wt_sig_fun.Eval(lin + dwt);
      C_Compute_EffWt(wt, swt, lwt);
    }
    pdw = dwt;
    dwt = 0.0f;
  }
  void Compute_Weights_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;

  TA_SIMPLE_BASEFUNS(NVConSpec, PVConSpec);
 protected:
  void Defaults_impl() override;
 private:
  void Initialize() { decay = 0.0f; }
  void Destroy() {}
};

#pragma once
// LeabraTICtxtConSpec: the connection spec of temporal-context projections. These add
// nothing to the ordinary net input; the unit spec sends the senders' activations through
// them in full into the receivers' context input (net_ctxt) at context updates, and they
// learn by a delta rule on the previous trial's sending activity.

#include "LeabraConSpec.h"

class LeabraTICtxtConSpec : public LeabraConSpec {
 public:
  bool IsTICtxtCon() override { return true; }
  void Send_NetinDelta(LeabraSendCons* send_gp, LeabraNetwork* net, int thread_no, float su_act_delta) override {}
  float Compute_Netin(RecvCons* cg, Unit* ru, Network* net) override { return 0.0f; }
  void GetPrjnName(Projection& prjn, taString& nm) override { nm = "Ctxt_" + nm; }

  // su_act times scale_eff times each weight into the receivers' context input: directly
  // on the calling thread, else into the task's row (summed by the unit spec afterwards)
  virtual void Send_CtxtNetin(LeabraSendCons* cons, LeabraNetwork* net, int thread_no, float su_act);

  void C_Compute_dWt_Delta(float& dwt, float a, float b, float s) const { dwt += (a - b) * cur_lrate * s; }
  void Compute_dWt_LeabraCHL(LeabraSendCons* cons, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_dWt_CtLeabraXCAL(LeabraSendCons* cons, LeabraUnit* su, LeabraNetwork* net) override {
    Compute_dWt_LeabraCHL(cons, su, net);
  }
  void Compute_dWt_CtLeabraCAL(LeabraSendCons* cons, LeabraUnit* su, LeabraNetwork* net) override {
    Compute_dWt_LeabraCHL(cons, su, net);
  }
  void Compute_Weights_LeabraCHL(LeabraSendCons* cons, LeabraUnit* su, LeabraNetwork* net) override {
    Compute_Weights_CtLeabraXCAL(cons, su, net);
  }

  TA_BASEFUNS_NOCOPY(LeabraTICtxtConSpec, LeabraConSpec);
 private:
  void Initialize() {
    SetUnique("wt_scale", true);   // not taken over from a parent spec
    wt_scale.rel = 3.0f;
  }
  void Destroy() {}
};

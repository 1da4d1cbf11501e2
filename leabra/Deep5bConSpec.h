#pragma once
// Deep5bConSpec: the connection spec of projections that carry deep layer-5b activations
// (e.g. to thalamus): nothing into the ordinary net input; the unit spec sends deep5b
// through them into the receivers' deep5b_net.

#include "LeabraConSpec.h"

class Deep5bConSpec : public LeabraConSpec {
 public:
  bool IsDeep5bCon() override { return true; }
  void Send_NetinDelta(LeabraSendCons* send_gp, LeabraNetwork* net, int thread_no, float su_act_delta) override {}
  float Compute_Netin(RecvCons* cg, Unit* ru, Network* net) override { return 0.0f; }
  void GetPrjnName(Projection& prjn, taString& nm) override { nm = "Deep5b_" + nm; }

  virtual void Send_Deep5bNetin(LeabraSendCons* cons, LeabraNetwork* net, int thread_no, float su_act);

  TA_BASEFUNS_NOCOPY(Deep5bConSpec, LeabraConSpec);
 private:
  void Initialize() {
    SetUnique("wt_scale", true);
    wt_scale.rel = 3.0f;
  }
  void Destroy() {}
};

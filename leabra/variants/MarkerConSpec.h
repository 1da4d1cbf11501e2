#pragma once
// MarkerConSpec: a connection spec that only marks a projection for specialised layer specs,
// which find such projections by testing for this type. Its connections send no net input,
// take part in no averaging and never change.

#include "LeabraConSpec.h"

class MarkerConSpec : public LeabraConSpec {
 public:
  float Compute_Netin(RecvCons* cg, Unit* ru, Network* net) override { return 0.0f; }
  void Compute_dWt(RecvCons* cg, Unit* ru, Network* net) override {}
  void Compute_Weights(RecvCons* cg, Unit* ru, Network* net) override {}
  bool DMem_AlwaysLocal() override { return true; }
  void Send_NetinDelta(LeabraSendCons* send_gp, LeabraNetwork* net, int thread_no, float su_act_delta) override {}
  void Compute_dWt_LeabraCHL(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net) override {}
  void Compute_Weights_LeabraCHL(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net) override {}
  void Compute_dWt_CtLeabraXCAL(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net) override {}
  void Compute_Weights_CtLeabraXCAL(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net) override {}
  void Compute_SRAvg(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net, bool do_s) override {}
  void Trial_Init_SRAvg(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net) override {}
  void Compute_dWt_CtLeabraCAL(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net) override {}
  void Compute_Weights_CtLeabraCAL(LeabraSendCons* send_gp, LeabraUnit* su, LeabraNetwork* net) override {}

  // true when cs marks its projection (cs is a MarkerConSpec or derives from one)
  static bool IsMarker(const ConSpec* cs) { return cs && cs->InheritsFrom(StatTypeDef()); }

  TA_BASEFUNS_NOCOPY(MarkerConSpec, LeabraConSpec);
 protected:
  void Defaults_impl() override;
 private:
  void Defaults_init();   // no weights, no strength, no learning: each record made unique
  void Initialize() { Defaults_init(); }
  void Destroy() {}
};

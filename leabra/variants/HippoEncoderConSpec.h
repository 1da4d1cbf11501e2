#pragma once
// HippoEncoderConSpec: the EC <-> CA1 encoder projections. Contrastive Hebbian learning of the
// plus phase against act_mid (the end of the auto-encoder part of the minus phase), whatever
// learning rule the rest of the network uses; weights update by the CHL rule.

#include "LeabraConSpec.h"

class HippoEncoderConSpec : public LeabraConSpec {
 public:
  void Compute_dWt_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {
    HippoEncoderConSpec::Compute_dWt_LeabraCHL(cg, su, net);
  }
  void Compute_Weights_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {
    LeabraConSpec::Compute_Weights_LeabraCHL(cg, su, net);
  }
  void Compute_dWt_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {
    HippoEncoderConSpec::Compute_dWt_LeabraCHL(cg, su, net);
  }
  void Compute_Weights_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {
    LeabraConSpec::Compute_Weights_LeabraCHL(cg, su, net);
  }

  TA_BASEFUNS_NOCOPY(HippoEncoderConSpec, LeabraConSpec);
 protected:
  void Defaults_impl() override;
 private:
  void EncoderInit();
  void Initialize() { EncoderInit(); }
  void Destroy() {}
};

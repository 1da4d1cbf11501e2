#pragma once
// MatrixBiasSpec: the bias of Matrix units follows dopamine times plus-phase activation (by
// default with a learning rate of 0, so it does not learn).

#include "LeabraBiasSpec.h"

class MatrixBiasSpec : public LeabraBiasSpec {
 public:
  void B_Compute_dWt_LeabraCHL(RecvCons* bias, LeabraUnit* ru) override;
  void B_Compute_dWt_CtLeabraXCAL(RecvCons* bias, LeabraUnit* ru, LeabraLayer* lay) override {
    B_Compute_dWt_LeabraCHL(bias, ru);
  }
  void B_Compute_dWt_CtLeabraCAL(RecvCons* bias, LeabraUnit* ru, LeabraLayer* lay) override {
    B_Compute_dWt_LeabraCHL(bias, ru);
  }

  TA_BASEFUNS_NOCOPY(MatrixBiasSpec, LeabraBiasSpec);
 protected:
  void Defaults_impl() override;
 private:
  void Defaults_init();
  void Initialize() { Defaults_init(); }
  void Destroy() {}
};

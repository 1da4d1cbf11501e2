#pragma once
// ActrUtilityParams: the procedural module's utility parameters.

#include "taOBase.h"

class ActrUtilityParams : public taOBase {
 public:
  bool learn;       // :ul -- utilities learn from rewards
  float lrate;      // :alpha -- learning rate of utilities
  float init;       // :iu -- initial utility of productions
  float noise;      // :egs -- sigma of the noise added to utilities (0 = none)
  float thresh;     // :ut -- productions below this utility are not considered
  float noise_eff;  // the noise as the Gaussian draw uses it (follows noise)

  TA_SIMPLE_BASEFUNS(ActrUtilityParams, taOBase);
 protected:
  void UpdateAfterEdit_impl() override { inherited::UpdateAfterEdit_impl(); noise_eff = noise; }
 private:
  void Initialize() {
    learn = false; lrate = 0.2f; init = 0.0f; noise = 0.0f; thresh = -1.0e6f; noise_eff = 0.0f;
  }
  void Destroy() {}
};

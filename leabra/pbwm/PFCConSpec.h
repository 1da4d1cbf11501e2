#pragma once
// PFCConSpec: ordinary connections into PFC units -- a Leabra connection spec with the slower
// learning rate prefrontal layers need.

#include "LeabraConSpec.h"

class PFCConSpec : public LeabraConSpec {
 public:
  TA_BASEFUNS_NOCOPY(PFCConSpec, LeabraConSpec);
 protected:
  void Defaults_impl() override {
    inherited::Defaults_impl();
    Defaults_init();
  }
 private:
  void Defaults_init() { lrate = 0.005f; cur_lrate = lrate; }
  void Initialize() { Defaults_init(); }
  void Destroy() {}
};

#pragma once
// LeabraChannels: one value per channel: excitatory, leak, inhibitory, hysteresis, accommodation.

#include "taOBase.h"

class LeabraChannels : public taOBase {
 public:
  float e;                     // excitatory (glutamatergic sodium)
  float l;                     // constant leak (potassium)
  float i;                     // inhibitory
  float h;                     // hysteresis (calcium)
  float a;                     // accommodation (potassium)

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(LeabraChannels, taOBase);
 protected:
 private:
  void Initialize() {
    e = 0.0f;
    l = 0.0f;
    i = 0.0f;
    h = 0.0f;
    a = 0.0f;
    Defaults_init();
  }
  void Defaults_init() {
  }
  void Destroy() {}
};

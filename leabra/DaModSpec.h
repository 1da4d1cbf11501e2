#pragma once
// DaModSpec: dopamine modulation of activations.

#include "SpecMemberBase.h"

class DaModSpec : public SpecMemberBase {
 public:
  enum ModType {
    PLUS_CONT = 0,
    PLUS_POST = 1,
  };

  bool on;                     // whether to add dopamine factor to net input
  ModType mod;                 // how to apply DA modulation
  float gain;                  // gain multiplier of da values

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(DaModSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    on = false;
    gain = 0.1f;
    Defaults_init();
  }
  void Defaults_init() {
    mod = PLUS_CONT;
  }
  void Destroy() {}
};

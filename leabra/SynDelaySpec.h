#pragma once
// SynDelaySpec: a fixed delay of the activation a unit sends.

#include "SpecMemberBase.h"

class SynDelaySpec : public SpecMemberBase {
 public:
  bool on;                     // add a delay to the activation sent from this unit
  int delay;                   // number of cycles to delay

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(SynDelaySpec, SpecMemberBase);
 protected:
 private:
  void Initialize() {
    on = false;
    delay = 4;
    Defaults_init();
  }
  void Defaults_init() {
  }
  void Destroy() {}
};

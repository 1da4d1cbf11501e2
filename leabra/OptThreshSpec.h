#pragma once
// OptThreshSpec: thresholds that let inactive units skip work: sending, small activation
// changes, and learning of inactive senders.

#include "SpecMemberBase.h"

class OptThreshSpec : public SpecMemberBase {
 public:
  float send;       // no activation is sent while act is at or below this
  float delta;      // activation changes are sent only when they exceed this
  float phase_dif;  // no learning when the minus/plus activation ratio is below this (0 = off)
  float xcal_lrn;   // XCAL learning skips senders below this in both phases

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(OptThreshSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() { Defaults_init(); }
  void Defaults_init() {
    send = 0.1f;
    delta = 0.005f;
    phase_dif = 0.0f;
    xcal_lrn = 0.01f;
  }
  void Destroy() {}
};

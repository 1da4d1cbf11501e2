#pragma once
// MaxDaSpec: how the settling measure, the largest change of the cycle, is taken from a unit.

#include "SpecMemberBase.h"

class MaxDaSpec : public SpecMemberBase {
 public:
  enum dAValue {
    NO_MAX_DA = 0,
    DA_ONLY = 1,
    INET_ONLY = 2,
    INET_DA = 3,
  };

  dAValue val;                 // value to use for computing delta-activation (change in activation over cycles of settling)
  float inet_scale;            // scales the net-current measure to be like da
  float lay_avg_thr;           // layer average activation below which the net-current measure is used

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(MaxDaSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    Defaults_init();
  }
  void Defaults_init() {
    val = INET_DA;
    inet_scale = 1.0f;
    lay_avg_thr = 0.01f;
  }
  void Destroy() {}
};

#pragma once
// CosDiffLrateSpec: learning-rate modulation by the layer's plus/minus cosine difference.

#include "SpecMemberBase.h"

class CosDiffLrateSpec : public SpecMemberBase {
 public:
  bool on;                     // enable; the network then computes the cosine difference at the end of the plus phase
  float lo_diff;               // below this cosine difference the constant lo_lrate applies
  float lo_lrate;              // learning-rate factor below lo_diff
  float hi_diff;               // above this the constant hi_lrate applies
  float hi_lrate;              // learning-rate factor above hi_diff
  float avg_dt;                // rate of the running average of the cosine difference

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(CosDiffLrateSpec, SpecMemberBase);
 protected:
 private:
  void Initialize() {
    on = true;
    lo_diff = 0.0f;
    lo_lrate = 0.01f;
    hi_diff = 1.0f;
    hi_lrate = 0.01f;
    avg_dt = 0.01f;
    Defaults_init();
  }
  void Defaults_init() {
  }
  void Destroy() {}
};

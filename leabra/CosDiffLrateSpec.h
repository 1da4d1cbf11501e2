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

  // the running average diff_avg follows the cosine difference c, kept just inside
  // [lo_diff, hi_diff]; its first value starts it
  void UpdtDiffAvg(float& diff_avg, float c) const {
    const float e = 0.01f * (hi_diff - lo_diff);
    float v = c;
    if (v <= lo_diff + e) v = lo_diff + e;
    else if (v >= hi_diff - e) v = hi_diff - e;
    if (diff_avg != 0.0f) diff_avg += avg_dt * (v - diff_avg);
    else diff_avg = v;
  }
  // 1 at the running average, falling linearly to lo_lrate at lo_diff and hi_lrate at hi_diff
  float LrateMod(float diff_avg, float c) const {
    if (c <= lo_diff) return lo_lrate;
    if (c >= hi_diff) return hi_lrate;
    if (diff_avg > c) return lo_lrate + (1.0f - (diff_avg - c) / (diff_avg - lo_diff)) * (1.0f - lo_lrate);
    return hi_lrate + (1.0f - (c - diff_avg) / (hi_diff - diff_avg)) * (1.0f - hi_lrate);
  }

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

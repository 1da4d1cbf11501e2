#pragma once
// MelFBankSpec: the triangular filter bank spaced evenly on the mel scale, from lo_hz to
// hi_hz, and the log of each filter's sum. Mels: 1127 ln(1 + f / 700).

#include "taOBase.h"

#include <cmath>

class MelFBankSpec : public taOBase {
 public:
  bool on;          // mel filtering of the power spectrum (and everything after it)
  float lo_hz;      // low end of the bank
  float hi_hz;      // high end of the bank
  int n_filters;    // number of filters (at least 1)
  float log_off;    // added to each filter sum before the log
  float log_min;    // the log where sum + log_off is exactly 0
  float lo_mel;     // derived: FreqToMel(lo_hz)
  float hi_mel;     // derived: FreqToMel(hi_hz)

  static float FreqToMel(float freq) { return 1127.0f * std::log(1.0f + freq / 700.0f); }
  static float MelToFreq(float mel) { return 700.0f * (std::exp(mel / 1127.0f) - 1.0f); }
  // floor((n_fft + 1) freq / sample_rate)
  static int FreqToBin(float freq, float n_fft, float sample_rate) {
    return (int)std::floor((n_fft + 1.0f) * freq / sample_rate);
  }

  void UpdateAfterEdit_impl() override;
  TA_SIMPLE_BASEFUNS(MelFBankSpec, taOBase);
 private:
  void Initialize();
  void Destroy() {}
};

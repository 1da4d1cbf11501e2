#pragma once
// MaxFlatLowpass: a linear-phase low-pass FIR filter designed by the maximally flat
// (binomial) method: beta is the pass-band edge and gamma the transition width, both as
// fractions of the sample rate; coefficients below cutoff in magnitude are trimmed from the
// ends. Its taps are symmetric and sum to 1. A rejected design (beta outside (0, 0.5), gamma
// outside (0, min(2 beta, 1 - 2 beta)), or more than 160 terms) has no taps and passes
// nothing (every output 0). Plain class, owned by the glottal source.

#include <vector>

class MaxFlatLowpass {
 public:
  MaxFlatLowpass(float beta, float gamma, float cutoff);
  // stores input; with need_output the sum over the taps from the newest input to the oldest
  float filter(float input, bool need_output);
  void reset();
  int n_taps() const { return n_taps_; }
  const std::vector<float>& coefs() const { return coefs_; }

 private:
  std::vector<float> history_;
  std::vector<float> coefs_;
  int pos_ = 0;
  int n_taps_ = 0;
};

#pragma once
// FftPlan: single-precision discrete Fourier and cosine transforms of any length, behind
// taMath_float::fft_real and taMath_float::dct. A plan holds what one length needs (stage
// radices, twiddles, Bluestein chirps) and is made once per length and kept in a small
// process-wide cache; the work buffers are per thread and only grow, so a transform of a
// length seen before allocates nothing and plans may be used from any number of threads.
//
// Complex transforms: self-sorting (Stockham) stages of radix 4, 2, 3 and 5; a length with
// any other prime factor goes through Bluestein's chirp convolution on a 2-3-5 length of at
// least 2n - 1. Real transforms of even length run a complex transform of half the length on
// the packed pairs and split it; odd lengths run the complex transform on the real input.
// Twiddles are computed in double precision and rounded once.
//
// Conventions (no scaling anywhere unless stated):
//   forward DFT   X_k = sum_j x_j e^(-2 pi i j k / n)
//   DCT-II        X_k = s_k sum_j x_j cos(pi (j + 0.5) k / n), s_0 = sqrt(1/n), s_k = sqrt(2/n)
//                 (orthonormal; computed through a real DFT of the even-odd reordered input)

#include <memory>
#include <vector>

class FftPlan {
 public:
  struct cf {
    float re, im;
  };

  // the plan of a complex forward transform of length n >= 1 (cached)
  static std::shared_ptr<const FftPlan> Complex(int n);
  // the real transform of n values: out gets X_0 .. X_{n/2} (n/2 + 1 complex values,
  // interleaved re, im); when full, all n values (the upper half conjugate-mirrored)
  static void RealForward(const float* in, int n, float* out, bool full);
  // the orthonormal DCT-II of v[0 .. n-1], in place
  static void Dct2(float* v, int n);

  // out = DFT(in); in and out of length n must not overlap; work holds WorkSize() values
  void Exec(const cf* in, cf* out, cf* work) const;
  int Length() const { return n_; }
  size_t WorkSize() const { return work_; }
  bool IsBluestein() const { return blue_ != nullptr; }

  explicit FftPlan(int n);

 private:
  struct Stage {
    int radix;
    int m;        // butterflies per stride (the sub-length after this stage)
    int s;        // stride
    size_t tw;    // offset of its twiddles in tw_: m * (radix - 1) values
  };
  struct Blue {
    int m;
    std::shared_ptr<const FftPlan> sub;   // length m, 2-3-5 only
    std::vector<cf> chirp;                // e^(-i pi j^2 / n), j < n
    std::vector<cf> hfft;                 // DFT of the conjugate chirp filter, times 1 / m
  };
  void Stages_(const cf* in, cf* out, cf* work) const;
  int n_;
  std::vector<Stage> stages_;
  std::vector<cf> tw_;
  std::vector<cf> twk_;   // the first stage's twiddles laid out by k
  std::unique_ptr<Blue> blue_;
  size_t work_ = 0;
};

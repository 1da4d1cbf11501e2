// The real DFT and the DCT of any length against double-precision direct sums.
#include <gtest/gtest.h>

#include "FftPlan.h"
#include "MTRnd.h"
#include "complex_float_Matrix.h"
#include "taMath_float.h"

#include <cmath>
#include <complex>
#include <thread>
#include <vector>

namespace {

void RandomFill(float_Matrix& m, int n, unsigned seed) {
  m.SetGeom(1, n);
  unsigned s = seed * 2654435761u + 12345u;
  for (int j = 0; j < n; ++j) {
    s = s * 1664525u + 1013904223u;
    m.el[j] = (float)((double)(s >> 8) / (double)(1u << 24) * 2.0 - 1.0);
  }
}

// the largest error over bins 0 .. n/2 (or the given bins), relative to the input's norm:
// a float transform stays near 1e-7 per stage, a wrong twiddle gives errors of order 1
double WorstRelError(const float_Matrix& in, const complex_float_Matrix& out, const std::vector<int>& bins) {
  const int n = in.size;
  std::vector<double> c(n), s(n);
  for (int i = 0; i < n; ++i) {
    c[i] = std::cos(2 * M_PI * i / n);
    s[i] = -std::sin(2 * M_PI * i / n);
  }
  double norm = 0;
  for (int j = 0; j < n; ++j) norm += (double)in.el[j] * in.el[j];
  norm = std::sqrt(norm) + 1e-30;
  double worst = 0;
  for (int k : bins) {
    double re = 0, im = 0;
    long long idx = 0;
    for (int j = 0; j < n; ++j) {
      re += in.el[j] * c[idx];
      im += in.el[j] * s[idx];
      idx += k;
      if (idx >= n) idx -= n;
    }
    worst = std::max(worst, std::hypot(re - out.Real(k), im - out.Imag(k)) / norm);
  }
  return worst;
}

}  // namespace

TEST(Fft, RealTransformOfEveryLengthUpTo2048AndLargePrimes) {
  complex_float_Matrix out;
  float_Matrix in;
  double worst_all = 0;
  for (int n = 1; n <= 2048; ++n) {
    RandomFill(in, n, n);
    ASSERT_TRUE(taMath_float::fft_real(&out, &in));
    ASSERT_EQ(out.ComplexCount(), n);
    std::vector<int> bins;
    for (int k = 0; k <= n / 2; ++k) bins.push_back(k);
    const double w = WorstRelError(in, out, bins);
    worst_all = std::max(worst_all, w);
    ASSERT_LT(w, 2e-6) << "length " << n;
    // the upper half mirrors the lower one
    for (int k = 1; k < n; ++k) {
      ASSERT_EQ(out.Real(n - k), out.Real(k)) << n << " " << k;
      ASSERT_EQ(out.Imag(n - k), -out.Imag(k)) << n << " " << k;
    }
  }
  // large primes (Bluestein over a long 2-3-5 length) and a large 2-3-5 length, at chosen bins
  for (int n : {7919, 65521, 3 * 5 * 4096}) {
    SCOPED_TRACE(n);
    RandomFill(in, n, n);
    ASSERT_TRUE(taMath_float::fft_real(&out, &in));
    EXPECT_LT(WorstRelError(in, out, {0, 1, 2, 3, 97, n / 3, n / 2 - 1, n / 2}), 2e-6);
  }
  RecordProperty("worst_relative_error", std::to_string(worst_all));
}

TEST(Fft, DctOfManyLengthsAgainstTheDirectSum) {
  float_Matrix m;
  for (int n : {1, 2, 3, 5, 13, 26, 32, 33, 40, 64, 100, 400, 512, 1103, 4099}) {
    SCOPED_TRACE(n);
    RandomFill(m, n, 7 * n);
    std::vector<double> x(m.el, m.el + n), want(n);
    double norm = 0;
    for (double v : x) norm += v * v;
    norm = std::sqrt(norm);
    for (int k = 0; k < n; ++k) {
      double acc = 0;
      for (int j = 0; j < n; ++j) acc += x[j] * std::cos(M_PI * (j + 0.5) * k / n);
      want[k] = acc * (k == 0 ? std::sqrt(1.0 / n) : std::sqrt(2.0 / n));
    }
    ASSERT_TRUE(taMath_float::dct(&m));
    double worst = 0;
    for (int k = 0; k < n; ++k) worst = std::max(worst, std::fabs(m.el[k] - want[k]) / norm);
    EXPECT_LT(worst, 2e-6);
  }
}

TEST(Fft, SameResultsOnEveryThread) {
  // plans are shared and work space is per thread: transforms on several threads at once give
  // the bits of the calling thread's
  float_Matrix in;
  RandomFill(in, 1103, 3);
  complex_float_Matrix ref;
  taMath_float::fft_real(&ref, &in);
  std::vector<std::thread> ts;
  std::vector<int> bad(6, 0);
  for (int t = 0; t < 6; ++t)
    ts.emplace_back([&, t] {
      complex_float_Matrix o;
      for (int r = 0; r < 50; ++r) {
        taMath_float::fft_real(&o, &in);
        for (int i = 0; i < o.size; ++i) bad[t] += o.el[i] != ref.el[i];
      }
    });
  for (auto& t : ts) t.join();
  for (int t = 0; t < 6; ++t) EXPECT_EQ(bad[t], 0) << t;
}

// The dense connection kernels: every form of the sum (arrays, indices, fetched values)
// rounds the same way, so a group gives the same bits whichever path computes it, and each
// stays within float rounding of a double-precision sum.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ConKernels.h"

namespace {

// For each length, one dense sum is the reference: the index and fetched-value forms must match it
// bit for bit, while the double sum only bounds its error. The same dense form then serves as the
// reference for each row of the multi-row kernel.
TEST(ConKernels, EveryFormOfTheSumRoundsAlikeAndNearTheDoubleSum) {
  for (int n : {0, 1, 15, 16, 31, 32, 33, 95, 1000, 4099}) {
    SCOPED_TRACE(n);
    // The first 7 elements of x stay zero and idx[i] is i + 7, so a form that dropped the offset
    // would pair the wrong elements.
    std::vector<float> w(n), x(n + 7);
    std::vector<int> idx(n);
    double ref = 0.0, mag = 0.0;
    for (int i = 0; i < n; ++i) {
      w[i] = std::sin(0.37f * i) * 0.8f;
      x[i + 7] = std::cos(0.11f * i) + 0.25f;
      idx[i] = i + 7;
      ref += (double)w[i] * x[i + 7];
      // Terms of opposite sign can cancel and leave ref small, so the tolerance scales with the
      // summed magnitudes instead.
      mag += std::fabs((double)w[i] * x[i + 7]);
    }
    const float dense = ConKernels::Dot(w.data(), x.data() + 7, n);
    EXPECT_EQ(dense, ConKernels::DotIdx(w.data(), x.data(), idx.data(), n));
    EXPECT_EQ(dense, ConKernels::DotWith(w.data(), n, [&](int i) { return x[idx[i]]; }));
    EXPECT_EQ(dense, ConKernels::DotWith2(n, [&](int i) { return w[i]; }, [&](int i) { return x[i + 7]; }));
    EXPECT_NEAR(dense, ref, 1e-6 * mag + 1e-7);
    // several rows at a time, in every block shape: each row's own sum
    std::vector<std::vector<float>> ws(7, w);
    std::vector<const float*> rows;
    for (int r = 0; r < 7; ++r) {
      // Row 0 equals w; row 2 is w * 0.74 + 0.02, so mixed-up rows would show.
      for (int i = 0; i < n; ++i) ws[r][i] = w[i] * (1.0f - 0.13f * r) + 0.01f * r;
      rows.push_back(ws[r].data());
    }
    for (int n_rows = 0; n_rows <= 7; ++n_rows) {
      // The extra last element must keep -9, which catches a write past n_rows, even with zero
      // rows.
      std::vector<float> out(n_rows + 1, -9.0f);
      ConKernels::DotRows(rows.data(), x.data() + 7, n, n_rows, out.data());
      for (int r = 0; r < n_rows; ++r) EXPECT_EQ(out[r], ConKernels::Dot(rows[r], x.data() + 7, n)) << n_rows << " " << r;
      EXPECT_EQ(out[n_rows], -9.0f);
    }
  }
}

TEST(ConKernels, AxpyFormsAddOneProductPerElement) {
  const int n = 70;
  std::vector<float> x(n), y(n + 3, 1.0f), y2(n + 3, 1.0f), y3(n, 1.0f);
  std::vector<int> idx(n);
  for (int i = 0; i < n; ++i) {
    x[i] = 0.5f + 0.01f * i;
    idx[i] = i + 3;
  }
  ConKernels::Axpy(2.0f, x.data(), y.data() + 3, n);
  ConKernels::AxpyIdx(2.0f, x.data(), y2.data(), idx.data(), n);
  // xs holds x shifted by 3, so xs[idx[i]] is x[i].
  std::vector<float> xs(n + 3, 0.0f);
  for (int i = 0; i < n; ++i) xs[i + 3] = x[i];
  ConKernels::AxpyGather(2.0f, xs.data(), idx.data(), y3.data(), n);
  for (int i = 0; i < n; ++i) {
    // Doubling a float is exact here, so only the addition rounds and exact comparison holds.
    EXPECT_EQ(y[i + 3], 1.0f + 2.0f * x[i]);
    EXPECT_EQ(y2[i + 3], y[i + 3]);
    EXPECT_EQ(y3[i], y[i + 3]);
  }
  EXPECT_EQ(y[0], 1.0f);
}

TEST(ConKernels, ContigStartFindsOnlyRunsInConnectionOrder) {
  struct Case {
    std::vector<int> idx;
    int want;
  } cases[] = {
      {{}, 0}, {{5}, 5}, {{5, 6, 7}, 5}, {{5, 7, 6}, -1}, {{5, 6, 6}, -1}, {{7, 6, 5}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idx.size());
    EXPECT_EQ(ConKernels::ContigStart(c.idx.data(), (int)c.idx.size()), c.want);
  }
}

}  // namespace

// Fixed-point net-input rows: the vector kernel and the one-value conversion agree bit for
// bit (so a total never depends on the instruction set or on which path added a term), any
// order of adding gives the same total, and out-of-range terms are clamped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "NetinFix.h"

TEST(NetinFix, VectorKernelMatchesScalarConversion) {
  std::vector<float> w;
  for (int i = 0; i < 203; ++i) w.push_back(std::sin((float)i * 1.7f) * (i % 7 == 0 ? 1e6f : 1.0f));
  w[5] = std::numeric_limits<float>::quiet_NaN();
  w[6] = -std::numeric_limits<float>::infinity();
  const float d = 0.37f;
  std::vector<int64_t> row(w.size(), 3), expect(w.size(), 3);
  NetinFix::Axpy(row.data(), w.data(), d, (int)w.size());
  for (size_t i = 0; i < w.size(); ++i) expect[i] += NetinFix::ToFix(w[i] * d);
  EXPECT_EQ(row, expect);
  EXPECT_EQ(NetinFix::ToFix(1e9f), NetinFix::ToFix(NetinFix::kClamp));
  EXPECT_EQ(NetinFix::ToFix(-1e9f), -NetinFix::ToFix(NetinFix::kClamp));
  EXPECT_EQ(NetinFix::ToFloat(NetinFix::ToFix(0.15f)), 0.15f);
}

TEST(NetinFix, TotalsDoNotDependOnOrder) {
  std::vector<float> terms;
  for (int i = 0; i < 1000; ++i) terms.push_back(std::cos((float)i) * 0.01f);
  int64_t fwd = 0, bwd = 0;
  for (float t : terms) fwd += NetinFix::ToFix(t);
  for (auto it = terms.rbegin(); it != terms.rend(); ++it) bwd += NetinFix::ToFix(*it);
  EXPECT_EQ(fwd, bwd);
}

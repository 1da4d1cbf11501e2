/*
 * Checks lookup tables, a ring buffer and a min/max range against values worked out by hand. A
 * FunLookup is given its range and res first, then AllocForRange sizes it, and only then are
 * entries written; Convolve sizes its target itself. Bad settings are expected to end in a false
 * result and a report, and reads outside the stored values in a defined number.
 */
#include <gtest/gtest.h>

#include "FunLookup.h"
#include "MinMaxRange.h"
#include "float_CircBuffer.h"
#include "taMsgSink.h"

TEST(MathFunLookup, InterpolatesATableWorkedByHand) {
  FunLookup fl;
  fl.x_range.min = 0.0f;
  fl.x_range.max = 1.0f;
  fl.res = 0.25f;
  ASSERT_TRUE(fl.AllocForRange());
  ASSERT_EQ(fl.size, 5);
  for (int i = 0; i < fl.size; ++i) fl[i] = (float)(i * i);   // 0 1 4 9 16 at x = 0 .25 .5 .75 1
  // Inputs outside the range take the nearest end entry: -1 reads 0 and 3 reads 16.
  struct { float x, y; } cases[] = {
      {0.0f, 0.0f}, {0.125f, 0.5f}, {0.25f, 1.0f}, {0.6f, 6.0f},   // 0.6: entry 2.4 -> 4 + .4 * 5
      {1.0f, 16.0f}, {-1.0f, 0.0f}, {3.0f, 16.0f}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(fl.Eval(c.x), c.y, 1e-5f);
  }
}

TEST(MathFunLookup, TableSizesFollowRangeAndResolution) {
  FunLookup a;
  a.x_range.min = 0.0f;
  a.x_range.max = 1.0f;
  a.res = 0.0001f;
  ASSERT_TRUE(a.AllocForRange());
  // 10000 steps plus the closing point. Neither 0.0001 nor 0.001 is exact in float, so a quotient
  // cut down instead of rounded could lose the last entry; the second table needs 30 steps and 31
  // points.
  EXPECT_EQ(a.size, 10001);
  FunLookup k;
  k.x_range.min = -0.015f;
  k.x_range.max = 0.015f;
  k.res = 0.001f;
  ASSERT_TRUE(k.AllocForRange());
  EXPECT_EQ(k.size, 31);
  EXPECT_NEAR(k.Xval(30), 0.015f, 1e-6f);
}

TEST(MathFunLookup, BadResolutionIsReportedNotAllocated) {
  taMsgCapture cap;
  FunLookup fl;
  fl.res = 0.0f;
  EXPECT_FALSE(fl.AllocForRange());
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_EQ(fl.size, 0);
  EXPECT_EQ(fl.Eval(0.5f), 0.0f);
  fl.res = 0.1f;
  fl.x_range.min = 1.0f;
  fl.x_range.max = 0.0f;
  EXPECT_FALSE(fl.AllocForRange());
  EXPECT_EQ(cap.errors(), 2);
}

TEST(MathFunLookup, ConvolutionFillsTheTargetOverItsOwnRange) {
  FunLookup src;   // f(x) = x on -1 .. 2
  src.x_range.min = -1.0f;
  src.x_range.max = 2.0f;
  src.res = 0.5f;
  ASSERT_TRUE(src.AllocForRange());
  for (int i = 0; i < src.size; ++i) src[i] = src.Xval(i);

  FunLookup ker;   // -0.5, 0, 0.5
  ker.x_range.min = -0.5f;
  ker.x_range.max = 0.5f;
  ker.res = 0.5f;
  ASSERT_TRUE(ker.AllocForRange());
  ker[0] = 0.25f; ker[1] = 0.5f; ker[2] = 0.25f;

  FunLookup out;
  out.x_range.min = 0.0f;
  out.x_range.max = 1.0f;
  out.res = 0.5f;
  // out has no storage yet. The kernel reaches 0.5 to each side, so a target of 0 to 1 reads the
  // source from -0.5 to 1.5, inside its own -1 to 2.
  out.Convolve(src, ker);
  ASSERT_EQ(out.size, 3);
  // a symmetric kernel that sums to 1 leaves a straight line as it is
  EXPECT_NEAR(out[0], 0.0f, 1e-6f);
  EXPECT_NEAR(out[1], 0.5f, 1e-6f);
  EXPECT_NEAR(out[2], 1.0f, 1e-6f);

  // the kernel entry at -0.5 reads the source at x + 0.5
  ker[0] = 1.0f; ker[1] = 0.0f; ker[2] = 0.0f;
  out.Convolve(src, ker);
  EXPECT_NEAR(out[0], 0.5f, 1e-6f);
  EXPECT_NEAR(out[2], 1.5f, 1e-6f);
}

TEST(MathCircBuffer, AddLimitDropsTheOldest) {
  float_CircBuffer cb;
  for (int i = 1; i <= 5; ++i) cb.CircAddLimit((float)i, 3);
  EXPECT_EQ(cb.length, 3);
  EXPECT_EQ(cb.size, 3);   // the storage never grew past the limit
  // Indexes count from the oldest kept value, so 0 is 3 after 1 to 5 went in; an index outside 0
  // to length - 1 gives 0.
  EXPECT_EQ(cb.CircSafeEl(0), 3.0f);
  EXPECT_EQ(cb.CircSafeEl(1), 4.0f);
  EXPECT_EQ(cb.CircSafeEl(2), 5.0f);
  EXPECT_EQ(cb.CircSafeEl(3), 0.0f);
  EXPECT_EQ(cb.CircSafeEl(-1), 0.0f);

  // a smaller limit drops more than one
  cb.CircAddLimit(6.0f, 2);
  EXPECT_EQ(cb.length, 2);
  EXPECT_EQ(cb.CircSafeEl(0), 5.0f);
  EXPECT_EQ(cb.CircSafeEl(1), 6.0f);

  cb.CircAddLimit(7.0f, 0);
  EXPECT_EQ(cb.length, 0);
  EXPECT_EQ(cb.CircSafeEl(0), 0.0f);
}

TEST(MathCircBuffer, AddExpandKeepsOrderAcrossTheWrap) {
  float_CircBuffer cb;
  for (int i = 1; i <= 3; ++i) cb.CircAddLimit((float)i, 3);
  cb.CircAddLimit(4.0f, 3);            // storage now wraps: oldest is 2
  cb.CircAddExpand(5.0f);              // full: grows without dropping
  ASSERT_EQ(cb.length, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cb.CircSafeEl(i), (float)(i + 2));
  cb.Reset();
  EXPECT_EQ(cb.length, 0);
  EXPECT_EQ(cb.size, 0);
  // After Reset there is no storage, so expanding must start from nothing.
  cb.CircAddExpand(1.0f);
  EXPECT_EQ(cb.CircSafeEl(0), 1.0f);
}

TEST(MathMinMaxRange, DerivedValuesFollowTheEdit) {
  MinMaxRange r;
  EXPECT_EQ(r.range, 1.0f);
  EXPECT_EQ(r.scale, 1.0f);
  r.min = -1.0f;
  r.max = 3.0f;
  // range and scale are brought up to date from min and max here. Then Normalize(1) is (1 + 1) *
  // 0.25 = 0.5 and Project(0.5) is 0.5 * 4 - 1 = 1.
  r.UpdateAfterEdit_NoGui();
  EXPECT_EQ(r.range, 4.0f);
  EXPECT_EQ(r.scale, 0.25f);
  EXPECT_EQ(r.Normalize(1.0f), 0.5f);
  EXPECT_EQ(r.Project(0.5f), 1.0f);
  EXPECT_EQ(r.Clip(5.0f), 3.0f);
  EXPECT_EQ(r.Clip(-2.0f), -1.0f);
  r.max = r.min;   // empty range: scale stays finite
  r.UpdateAfterEdit_NoGui();
  EXPECT_EQ(r.scale, 1.0f);
}

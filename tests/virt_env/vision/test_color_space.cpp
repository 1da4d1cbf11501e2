// Colour conversions: the worked values, round trips, and the opponent image through the
// lookup table against the per-pixel conversion.
#include <gtest/gtest.h>

#include "ColorSpace.h"
#include "taMsgSink.h"

#include <cmath>

TEST(ColorSpace, WorkedValues) {
  EXPECT_FLOAT_EQ(ColorSpace::sRGBvalToLinear(0.04045f), 0.04045f / 12.92f);
  EXPECT_FLOAT_EQ(ColorSpace::sRGBvalFromLinear(0.0031308f), 12.92f * 0.0031308f);
  EXPECT_NEAR(ColorSpace::sRGBvalFromLinear(ColorSpace::sRGBvalToLinear(0.6f)), 0.6f, 1e-6);
  float X, Y, Z;
  ColorSpace::sRGBtoXYZ(X, Y, Z, 1, 1, 1);
  EXPECT_NEAR(X, 0.9505f, 1e-5);
  EXPECT_NEAR(Y, 1.0f, 1e-5);
  EXPECT_NEAR(Z, 1.0890f, 1e-5);
  ColorSpace::XYZrenormD65(X, Y, Z);
  EXPECT_NEAR(X, 1.0f, 1e-3);
  EXPECT_NEAR(Z, 1.0f, 1e-3);
  float L, M, S;
  ColorSpace::XYZtoLMS_HPE(L, M, S, 0.3f, 0.5f, 0.7f);
  EXPECT_FLOAT_EQ(S, 0.7f);
  float x2, y2, z2;
  ColorSpace::LMStoXYZ_HPE(x2, y2, z2, L, M, S);
  EXPECT_NEAR(x2, 0.3f, 1e-4);
  EXPECT_NEAR(y2, 0.5f, 1e-4);
  ColorSpace::XYZtoLMS_CAT02(L, M, S, 0.3f, 0.5f, 0.7f);
  ColorSpace::LMStoXYZ_CAT02(x2, y2, z2, L, M, S);
  EXPECT_NEAR(x2, 0.3f, 1e-4);
  EXPECT_NEAR(y2, 0.5f, 1e-4);
  EXPECT_NEAR(z2, 0.7f, 1e-4);
  // the precomputed product equals the two steps
  float l1, m1, s1;
  ColorSpace::sRGBlinToLMS_HPE(l1, m1, s1, 0.2f, 0.4f, 0.6f);
  ColorSpace::sRGBlinToXYZ(X, Y, Z, 0.2f, 0.4f, 0.6f);
  ColorSpace::XYZtoLMS_HPE(L, M, S, X, Y, Z);
  EXPECT_NEAR(l1, L, 1e-6);
  EXPECT_NEAR(s1, S, 1e-6);
  EXPECT_NEAR(ColorSpace::LuminanceAdaptation(200), 1.0f, 0.01f);
  float o[7];
  ColorSpace::sRGBtoOpponents(o[0], o[1], o[2], o[3], o[4], o[5], o[6], 0, 0, 0);
  for (float v : o) EXPECT_NEAR(v, 0.0f, 1e-5);
}

TEST(ColorSpace, OpponentImageMatchesConversionAtTableNodes) {
  ColorSpace::sRGBtoOpponents_GenLookup();
  const int top = ColorSpace::lookup_levels_m1;
  // a non-square image: white, black, and nodes of the table in every pixel
  float_Matrix img;
  img.SetGeom(3, 20, 10, 3);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      img.FastEl3d(x, y, 0) = (float)((x * 7) % (top + 1)) / top;
      img.FastEl3d(x, y, 1) = (float)((y * 11) % (top + 1)) / top;
      img.FastEl3d(x, y, 2) = (float)((x + y * 3) % (top + 1)) / top;
    }
  for (int c = 0; c < 3; ++c) { img.FastEl3d(0, 0, c) = 1.0f; img.FastEl3d(1, 0, c) = 0.0f; }
  float_Matrix opp;
  ASSERT_TRUE(ColorSpace::sRGBtoOpponentsImg(opp, img));
  ASSERT_EQ(opp.dims(), 3);
  EXPECT_EQ(opp.dim(0), 20);
  EXPECT_EQ(opp.dim(1), 10);
  EXPECT_EQ(opp.dim(2), 7);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      float o[7];
      ColorSpace::sRGBtoOpponents(o[0], o[1], o[2], o[3], o[4], o[5], o[6], img.FastEl3d(x, y, 0),
                                  img.FastEl3d(x, y, 1), img.FastEl3d(x, y, 2));
      for (int c = 0; c < 7; ++c) ASSERT_NEAR(opp.FastEl3d(x, y, c), o[c], 2e-5) << x << "," << y << " plane " << c;
    }
}

TEST(ColorSpace, LookupClampsInputsOutsideZeroToOne) {
  float a[7], b[7];
  ColorSpace::sRGBtoOpponents_lkup(a[0], a[1], a[2], a[3], a[4], a[5], a[6], -0.5f, 1.7f, NAN);
  ColorSpace::sRGBtoOpponents_lkup(b[0], b[1], b[2], b[3], b[4], b[5], b[6], 0.0f, 1.0f, 0.0f);
  for (int c = 0; c < 7; ++c) EXPECT_FLOAT_EQ(a[c], b[c]);
}

TEST(ColorSpace, ColorCheckerLayout) {
  float_Matrix img;
  ASSERT_TRUE(ColorSpace::RenderColorChecker_sRGB(img, 128, 96));
  EXPECT_FLOAT_EQ(img.FastEl3d(25, 79, 0), 115.0f / 255.0f);
  EXPECT_FLOAT_EQ(img.FastEl3d(25, 79, 1), 82.0f / 255.0f);
  EXPECT_FLOAT_EQ(img.FastEl3d(25, 79, 2), 68.0f / 255.0f);
  EXPECT_FLOAT_EQ(img.FastEl3d(20, 20, 0), 0.0f);
  ASSERT_TRUE(ColorSpace::RenderColorChecker_sRGB(img));
  EXPECT_FLOAT_EQ(img.FastEl3d(622, 200, 0) + img.FastEl3d(623, 200, 1), 0.0f);
  // white patch (index 18: bottom row, first column)
  EXPECT_FLOAT_EQ(img.FastEl3d(16 + 50, 16 + 50, 0), 1.0f);
}

TEST(ColorSpace, ImageConversionsRefuseGreyInput) {
  taMsgCapture cap;
  float_Matrix grey, out;
  grey.SetGeom(2, 4, 4);
  EXPECT_FALSE(ColorSpace::sRGBtoOpponentsImg(out, grey));
  EXPECT_TRUE(cap.Contains("sRGBtoOpponentsImg"));
}

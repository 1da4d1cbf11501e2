// Colour conversions: the worked values, round trips, and the opponent image through the
// lookup table against the per-pixel conversion.
#include <gtest/gtest.h>

#include "ColorSpace.h"
#include "TypeRegistry.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "taMsgSink.h"

#include <cmath>
#include <vector>

// The tolerances differ on purpose: exact segments of a formula use the few-ulp float comparison,
// while round trips through rounded matrices get an absolute margin.
TEST(ColorSpace, WorkedValues) {
  // 0.04045 encoded and 0.0031308 linear are the two ends of the same break point of the sRGB
  // curve (0.04045 / 12.92 is about 0.00313), so these two lines pin the straight segment at its
  // upper end in both directions.
  EXPECT_FLOAT_EQ(ColorSpace::sRGBvalToLinear(0.04045f), 0.04045f / 12.92f);
  EXPECT_FLOAT_EQ(ColorSpace::sRGBvalFromLinear(0.0031308f), 12.92f * 0.0031308f);
  EXPECT_NEAR(ColorSpace::sRGBvalFromLinear(ColorSpace::sRGBvalToLinear(0.6f)), 0.6f, 1e-6);
  float X, Y, Z;
  // Full white must land on the D65 white point. X, Y and Z are then rescaled in place, which
  // divides that white point out and leaves about 1 in X and Z.
  ColorSpace::sRGBtoXYZ(X, Y, Z, 1, 1, 1);
  EXPECT_NEAR(X, 0.9505f, 1e-5);
  EXPECT_NEAR(Y, 1.0f, 1e-5);
  EXPECT_NEAR(Z, 1.0890f, 1e-5);
  ColorSpace::XYZrenormD65(X, Y, Z);
  EXPECT_NEAR(X, 1.0f, 1e-3);
  EXPECT_NEAR(Z, 1.0f, 1e-3);
  float L, M, S;
  // In the HPE matrix S is simply Z, so the 0.7 passed as Z comes back unchanged. L, M and S then
  // feed the inverse below, which must return the starting X and Y.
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
  // 200 is the level at which the adaptation factor is about 1: in the CIECAM02 formula the main
  // term is 0.1 times the cube root of 5 * 200 = 1000, which is 1.
  EXPECT_NEAR(ColorSpace::LuminanceAdaptation(200), 1.0f, 0.01f);
  float o[7];
  // Black must give zero in all seven outputs, so no constant offset may survive the opponent
  // conversion.
  ColorSpace::sRGBtoOpponents(o[0], o[1], o[2], o[3], o[4], o[5], o[6], 0, 0, 0);
  for (float v : o) EXPECT_NEAR(v, 0.0f, 1e-5);
}

TEST(ColorSpace, OpponentImageMatchesConversionAtTableNodes) {
  // Build the table before top is used to place the pixels on its nodes.
  ColorSpace::sRGBtoOpponents_GenLookup();
  const int top = ColorSpace::lookup_levels_m1;
  // a non-square image: white, black, and nodes of the table in every pixel
  float_Matrix img;
  // The first argument is the number of dimensions; the sizes follow as x, y, colour. Unequal
  // width and height make a swap of x and y show up.
  img.SetGeom(3, 20, 10, 3);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      // Values are k / top with a whole k, so they fall on table nodes and interpolation adds no
      // error of its own. With 64 levels top is 63: x = 10 gives 70 % 64 = 6, hence 6 / 63. Values
      // between nodes would need a wider tolerance than the one below.
      img.FastEl3d(x, y, 0) = (float)((x * 7) % (top + 1)) / top;
      img.FastEl3d(x, y, 1) = (float)((y * 11) % (top + 1)) / top;
      img.FastEl3d(x, y, 2) = (float)((x + y * 3) % (top + 1)) / top;
    }
  // Overwrites two pixels with white and black, the two extreme corners of the table.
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
      // The planes of the image must be in the same order as the output arguments of the per-pixel
      // call.
      for (int c = 0; c < 7; ++c) ASSERT_NEAR(opp.FastEl3d(x, y, c), o[c], 2e-5) << x << "," << y << " plane " << c;
    }
}

TEST(ColorSpace, LookupClampsInputsOutsideZeroToOne) {
  float a[7], b[7];
  // Below the range goes to 0 and above it to 1. NaN must count as 0: it fails every ordered
  // comparison, so a plain pair of range tests could let it through to the table index.
  ColorSpace::sRGBtoOpponents_lkup(a[0], a[1], a[2], a[3], a[4], a[5], a[6], -0.5f, 1.7f, NAN);
  ColorSpace::sRGBtoOpponents_lkup(b[0], b[1], b[2], b[3], b[4], b[5], b[6], 0.0f, 1.0f, 0.0f);
  for (int c = 0; c < 7; ++c) EXPECT_FLOAT_EQ(a[c], b[c]);
}

TEST(ColorSpace, ColorCheckerLayout) {
  float_Matrix img;
  ASSERT_TRUE(ColorSpace::RenderColorChecker_sRGB(img, 128, 96));
  // y grows upward, so y = 79 of 96 is in the top row of patches. Index 18 below is 3 * 6 + 0, the
  // first patch of the fourth row down, and is therefore found at a small y.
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
  // Two dimensions mean there is no colour axis; the call must return false and name itself in the
  // report.
  grey.SetGeom(2, 4, 4);
  EXPECT_FALSE(ColorSpace::sRGBtoOpponentsImg(out, grey));
  EXPECT_TRUE(cap.Contains("sRGBtoOpponentsImg"));
}

// each per-value conversion called from a script, its outputs first, gives the three (or
// seven) values of the C++ call on the same inputs; the statics read as they are
TEST(ColorSpace, ScriptFormsGiveTheCallsOutputs) {
  using F3 = void (*)(float&, float&, float&, float, float, float);
  using F7 = void (*)(float&, float&, float&, float&, float&, float&, float&, float, float, float);
  // A row sets f3 or f7 according to its number of outputs. A row with neither is compared with
  // XYZrenormD65, so another in-place function would need a branch of its own.
  struct Case {
    const char* name;
    F3 f3;
    F7 f7;
  } cases[] = {
      {"sRGBtoLinear", ColorSpace::sRGBtoLinear, nullptr},
      {"sRGBfromLinear", ColorSpace::sRGBfromLinear, nullptr},
      {"sRGBlinToXYZ", ColorSpace::sRGBlinToXYZ, nullptr},
      {"XYZtosRGBlin", ColorSpace::XYZtosRGBlin, nullptr},
      {"sRGBtoXYZ", ColorSpace::sRGBtoXYZ, nullptr},
      {"XYZtosRGB", ColorSpace::XYZtosRGB, nullptr},
      {"XYZtoLMS_CAT02", ColorSpace::XYZtoLMS_CAT02, nullptr},
      {"LMStoXYZ_CAT02", ColorSpace::LMStoXYZ_CAT02, nullptr},
      {"XYZtoLMS_HPE", ColorSpace::XYZtoLMS_HPE, nullptr},
      {"LMStoXYZ_HPE", ColorSpace::LMStoXYZ_HPE, nullptr},
      {"sRGBlinToLMS_CAT02", ColorSpace::sRGBlinToLMS_CAT02, nullptr},
      {"sRGBlinToLMS_HPE", ColorSpace::sRGBlinToLMS_HPE, nullptr},
      {"sRGBtoLMS_CAT02", ColorSpace::sRGBtoLMS_CAT02, nullptr},
      {"sRGBtoLMS_HPE", ColorSpace::sRGBtoLMS_HPE, nullptr},
      {"XYZrenormD65", nullptr, nullptr},
      {"LMStoOpponents", nullptr, ColorSpace::LMStoOpponents},
      {"sRGBtoOpponents", nullptr, ColorSpace::sRGBtoOpponents},
      {"sRGBtoOpponents_lkup", nullptr, ColorSpace::sRGBtoOpponents_lkup},
  };
  // The same three numbers are written as literals in the script text below; change both together.
  const float in[3] = {0.3f, 0.55f, 0.8f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.f7 ? 7 : 3;
    std::vector<float> want(7, 0.0f);
    if (c.f3) c.f3(want[0], want[1], want[2], in[0], in[1], in[2]);
    else if (c.f7) c.f7(want[0], want[1], want[2], want[3], want[4], want[5], want[6], in[0], in[1], in[2]);
    else {   // in place: the outputs start as the inputs
      want[0] = in[0], want[1] = in[1], want[2] = in[2];
      ColorSpace::XYZrenormD65(want[0], want[1], want[2]);
    }
    // the outputs are the host's float variables, which start as the inputs (XYZrenormD65
    // works in place)
    ZscStandaloneHost host;
    const char* const outs[7] = {"o0", "o1", "o2", "o3", "o4", "o5", "o6"};
    // The outputs past the third start at -1, so one that a seven-output call fails to write does
    // not pass for a computed value.
    for (int i = 0; i < 7; ++i) host.AddVar(outs[i], TypeOf<float>(), Variant(i < 3 ? in[i] : -1.0f));
    // Gives, for example, ColorSpace::sRGBtoXYZ(o0, o1, o2, 0.3, 0.55, 0.8); while XYZrenormD65
    // gets the three variables alone.
    taString text = taString("ColorSpace::") + c.name + "(o0, o1, o2";
    if (n == 7) text += ", o3, o4, o5, o6";
    if (c.f3 || c.f7) text += ", 0.3, 0.55, 0.8";
    text += ");";
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(text.chars(), &host)) << cap.Last();
    ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(host.GetVar(outs[i]).toFloat(), want[i]) << "output " << i;
  }
  ZscStandaloneHost host;
  ZscScript script;
  taMsgCapture cap;
  // The table is generated first so that its shape can be read: 64 levels, lookup on, four
  // dimensions, the last of them 64 long.
  ASSERT_TRUE(script.Compile("ColorSpace::sRGBtoOpponents_GenLookup(); return String(ColorSpace::lookup_levels) + \" \" + "
                             "ColorSpace::use_lookup + \" \" + ColorSpace::srgb_to_oppo.dims() + \" \" + "
                             "ColorSpace::srgb_to_oppo.dim(3);",
                             &host))
      << cap.Last();
  ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
  EXPECT_EQ(script.return_value().toString(), taString("64 true 4 64"));
  ZscScript bad;
  taMsgCapture bc;
  // The assignment may be refused at compile time or when run; both are accepted, provided an
  // error is reported and the C++ static keeps its value.
  if (bad.Compile("ColorSpace::use_lookup = false;", &host)) {
    EXPECT_EQ(bad.Run(), ZscScript::RUN_ERROR);
  }
  EXPECT_GE(bc.errors(), 1);
  EXPECT_TRUE(ColorSpace::use_lookup);
}

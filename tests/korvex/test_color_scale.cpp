/*
 * Checks the path from a number to a colour: a palette spec holds key colours and generates a list
 * of N colours, and a scale splits its range among such colours and looks values up. The scale
 * tests choose the palette and range before asking for colours, while the spec tests call the
 * generator directly, without a scale. The palette group and the hex text form of a colour are
 * tested on their own at the end. Each test builds its own objects, so none depends on another
 * having run.
 */
#include <gtest/gtest.h>

#include "ColorScale.h"
#include "ColorScaleSpec.h"
#include "ColorScaleSpec_Group.h"
#include "ColorScaleColor_List.h"
#include "iColor.h"
#include "taColor_List.h"

#include <cmath>

TEST(ColorScale, MapsValuesToTheColoursOfItsSpec) {
  ColorScaleSpec spec;
  ASSERT_TRUE(spec.SetStandard("BlueBlackRed"));
  ColorScale cs;
  cs.chunks = 3;
  cs.SetColorSpec(&spec);
  cs.SetMinMax(-2.0f, 2.0f);
  // sc is the value scaled to -1..1: over -2..2, 0.5 becomes 0.25 and 1.4 becomes 0.7. Three
  // chunks put the colour borders at -1/3 and 1/3, so 0.25 is still black and 0.7 is red.
  struct { float v; iColor col; float sc; } cases[] = {
      {-2.0f, {0, 0, 255}, -1.0f}, {-1.5f, {0, 0, 255}, -0.75f}, {0.0f, {0, 0, 0}, 0.0f},
      {0.5f, {0, 0, 0}, 0.25f},    // the middle third of -1..1 is the middle colour
      {1.4f, {255, 0, 0}, 0.7f},   {2.0f, {255, 0, 0}, 1.0f},
      {9.0f, {255, 0, 0}, 1.0f},   {-9.0f, {0, 0, 255}, -1.0f},   // beyond: the end colours
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.v);
    // Starts outside -1..1, so a call that left sc unwritten would fail the check below.
    float sc = 99.0f;
    iColor main, contrast;
    iColor got = cs.GetColor(c.v, sc, &main, &contrast);
    EXPECT_EQ(got, c.col);
    EXPECT_EQ(main, c.col);
    EXPECT_NEAR(sc, c.sc, 1e-6f);
    // text on black or blue is white, and black on nothing here
    EXPECT_EQ(contrast, iColor(255, 255, 255));
  }
  // no value: the background colour, scaled value 0
  float sc = 5.0f;
  EXPECT_EQ(cs.GetColor(std::nanf("")), iColor(cs.background));
  cs.GetColor(std::nanf(""), sc);
  EXPECT_EQ(sc, 0.0f);
  // a copy maps alike
  ColorScale cp(cs);
  // Red here needs the palette and the range to have been copied, not just the chunk count.
  EXPECT_EQ(cp.GetColor(1.4f), iColor(255, 0, 0));
  EXPECT_EQ(cp.GetChunks(), 3);
}

TEST(ColorScale, ADefaultScaleRunsFromCoolToWarmThroughGrey) {
  ColorScale cs;   // -1..1, standard palette, no root
  EXPECT_EQ(cs.GetColor(-1.0f), iColor(0, 255, 255));
  EXPECT_EQ(cs.GetColor(0.0f), iColor(128, 128, 128));
  EXPECT_EQ(cs.GetColor(1.0f), iColor(255, 255, 0));
  EXPECT_TRUE(cs.SetColorSpecName("DarkLight"));
  EXPECT_EQ(cs.GetColor(-1.0f), iColor(0, 0, 0));
  EXPECT_EQ(cs.GetColor(1.0f), iColor(255, 255, 255));
  EXPECT_EQ(cs.GetContrastColor(1.0f), iColor(0, 0, 0));
  EXPECT_FALSE(cs.SetColorSpecName("NoSuchPalette"));
  EXPECT_EQ(cs.GetColor(1.0f), iColor(255, 255, 255));   // unchanged
}

TEST(ColorScale, RangeWidensToDataAndBecomesSymmetric) {
  ColorScale cs;
  cs.SetMinMax(0.2f, 0.2f);
  float sc;
  cs.GetColor(0.5f, sc);
  // With min equal to max there is no span to divide by; 0.5 lies above 0.2, hence 1.
  EXPECT_EQ(sc, 1.0f);   // a point range gives the sign
  // 0.5 and then 0.9 raise max; 0.3 falls inside the range and changes nothing.
  for (float v : {0.5f, 0.9f, 0.3f}) cs.UpdateMinMax(v);
  EXPECT_FLOAT_EQ(cs.min, 0.2f);
  EXPECT_FLOAT_EQ(cs.max, 0.9f);
  // The bound with the larger magnitude wins: 0.9 against 0.2 gives -0.9..0.9.
  cs.SymRange();
  EXPECT_FLOAT_EQ(cs.min, -0.9f);
  EXPECT_FLOAT_EQ(cs.max, 0.9f);
  EXPECT_FLOAT_EQ(cs.zero, 0.0f);
  cs.SetMinMax(3.0f, -1.0f);   // given the wrong way round
  EXPECT_FLOAT_EQ(cs.min, -1.0f);
  // range is half the span: (3 - -1) / 2 = 2.
  EXPECT_FLOAT_EQ(cs.range, 2.0f);
}

TEST(ColorScaleSpec, GivesNColoursForNDivisionsInterpolatedBetweenKeys) {
  ColorScaleSpec spec;
  ASSERT_TRUE(spec.SetStandard("BlueWhiteRed"));
  ColorScaleColor_List cl;
  spec.GenColors(&cl, 5);
  ASSERT_EQ(cl.size, 5);
  // Five colours over three keys sit at 0, 0.25, 0.5, 0.75 and 1. The second is halfway from blue
  // to white, and 127.5 rounds to 128.
  iColor want[] = {{0, 0, 255}, {128, 128, 255}, {255, 255, 255}, {255, 128, 128}, {255, 0, 0}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cl[i]->main(), want[i]);
  }
  EXPECT_EQ(cl[2]->contrast_color(), iColor(0, 0, 0));   // black text on white
  spec.GenColors(&cl, 1);                                 // replaces the list
  ASSERT_EQ(cl.size, 1);
  // A single division takes the middle of the palette, which is white here.
  EXPECT_EQ(cl[0]->main(), iColor(255, 255, 255));
  for (int n : {0, -3}) {
    spec.GenColors(&cl, n);
    EXPECT_EQ(cl.size, 0);
  }
  // every standard palette yields as many colours as divisions asked for
  for (const taString& nm : ColorScaleSpec::StdNames()) {
    SCOPED_TRACE(nm.chars());
    ColorScaleSpec s;
    ASSERT_TRUE(s.SetStandard(nm));
    EXPECT_EQ(s.name, nm);
    for (int n : {2, 7, 64}) {
      s.GenColors(&cl, n);
      EXPECT_EQ(cl.size, n);
    }
  }
  EXPECT_FALSE(spec.SetStandard("NoSuch"));
  EXPECT_EQ(spec.name, "BlueWhiteRed");
}

TEST(ColorScaleSpec, StandardPalettesAreAddedOnceKeepingUserEdits) {
  ColorScaleSpec_Group gp;
  gp.MakeStandardColorScales();
  int n = gp.leaves;
  EXPECT_EQ(n, (int)ColorScaleSpec::StdNames().size());
  ColorScaleSpec* cold = gp.FindSpec("ColdHot");
  ASSERT_TRUE(cold);
  // One key colour replaces the standard ones, so a second run that rebuilt ColdHot would show up
  // in ColorAt.
  cold->SetKeyColors({{1, 2, 3}});
  gp.MakeStandardColorScales();
  EXPECT_EQ(gp.leaves, n);
  EXPECT_EQ(cold->ColorAt(0.5f), iColor(1, 2, 3));
}

TEST(iColor, TextIsSixHexDigitsAndReadsBack) {
  struct { iColor c; const char* txt; } cases[] = {
      {{255, 0, 16}, "ff0010"}, {{0, 0, 0}, "000000"}, {{18, 52, 86, 7}, "123456"}};
  for (auto& k : cases) {
    SCOPED_TRACE(k.txt);
    EXPECT_EQ(k.c.toString(), k.txt);
    iColor back;
    ASSERT_TRUE(back.fromString(taString("#") + k.txt));
    // Compares text, not colours, because the alpha of 7 in the last case is not written out.
    EXPECT_EQ(back.toString(), k.txt);
  }
  iColor c(1, 2, 3);
  ASSERT_TRUE(c.fromString("#FF800040"));
  // An eight-digit text carries alpha in its last pair: hex 40 is 64.
  EXPECT_EQ(c, iColor(255, 128, 0, 64));
  // Covers wrong lengths and non-hex characters; a refused text must leave the colour as it was.
  for (const char* bad : {"", "#12345", "12345g", "#1234567", "red"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(c.fromString(bad));
    EXPECT_EQ(c, iColor(255, 128, 0, 64));
  }
  // floats clip and round; taColor round trip
  iColor f = iColor::fromFloat(-0.5f, 0.5f, 2.0f, std::nanf(""));
  // -0.5 clips to 0, 0.5 * 255 = 127.5 rounds to 128, 2.0 clips to 255, and NaN becomes 0.
  EXPECT_EQ(f, iColor(0, 128, 255, 0));
  taColor_List tl;
  taColor* t = tl.New(1);
  f.toTaColor(*t);
  EXPECT_EQ(iColor(*t), f);
}

// The synthesizer's signal pieces: the maximally flat low-pass, the glottal wavetable and the
// tube-rate converter.
#include <gtest/gtest.h>

#include "GlottalPulseTable.h"
#include "MaxFlatLowpass.h"
#include "TubeResampler.h"
#include "taMsgSink.h"

#include <cmath>
#include <vector>

namespace {

// the steady amplitude of a sinusoid of f cycles per sample through the filter
double Gain(MaxFlatLowpass& lp, double f) {
  lp.reset();
  double peak = 0;
  for (int i = 0; i < 2000; ++i) {
    const float y = lp.filter((float)std::sin(2 * M_PI * f * i), true);
    if (i > 500) peak = std::max(peak, (double)std::fabs(y));
  }
  return peak;
}

}  // namespace

TEST(MaxFlatLowpass, DesignOfTheGlottalFilterAndRejections) {
  MaxFlatLowpass lp(0.2f, 0.1f, 1e-8f);
  ASSERT_TRUE(lp.n_taps() == 49 || lp.n_taps() == 51) << lp.n_taps();
  const auto& c = lp.coefs();
  double sum = 0;
  for (int i = 0; i < lp.n_taps(); ++i) {
    sum += c[i];
    EXPECT_EQ(c[i], c[lp.n_taps() - 1 - i]) << i;
  }
  EXPECT_NEAR(sum, 1.0, 1e-5);
  // a constant settles to itself after n_taps inputs
  float y = 0;
  for (int i = 0; i < lp.n_taps(); ++i) y = lp.filter(0.75f, true);
  EXPECT_NEAR(y, 0.75f, 1e-5);
  // flat below the band edge, closed above the transition
  EXPECT_NEAR(Gain(lp, 0.05), 1.0, 1e-3);
  EXPECT_GT(Gain(lp, 0.15), 0.9);
  EXPECT_LT(Gain(lp, 0.35), 1e-3);
  EXPECT_LT(Gain(lp, 0.45), 1e-4);
  // without output the input is only stored
  lp.reset();
  EXPECT_EQ(lp.filter(1.0f, false), 0.0f);
  // rejected designs have no taps and give silence
  struct Bad {
    float beta, gamma;
  } bad[] = {{0, 0.1f}, {0.5f, 0.1f}, {0.2f, 0}, {0.2f, 0.4f}, {0.4f, 0.2f}, {0.2f, 0.03f}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.beta + b.gamma);
    MaxFlatLowpass r(b.beta, b.gamma, 1e-8f);
    EXPECT_EQ(r.n_taps(), 0);
    EXPECT_EQ(r.filter(1.0f, true), 0.0f);
  }
}

TEST(GlottalPulseTable, TableFallAndReading) {
  taMsgCapture cap;
  GlottalPulseTable female(false, 23360, 40, 32, 32);
  EXPECT_EQ(female.rise_end, 205);
  EXPECT_EQ(female.fall_end, 369);
  EXPECT_EQ(female.fall_delta, 0.0f);
  EXPECT_EQ(female.table[0], 0.0f);
  EXPECT_EQ(female.table[205], 1.0f);
  EXPECT_NEAR(female.table[102], 3 * 0.4976f * 0.4976f - 2 * 0.4976f * 0.4976f * 0.4976f, 1e-3);
  for (int i = 369; i < 512; ++i) ASSERT_EQ(female.table[i], 0.0f);
  for (float a : {0.0f, 0.5f, 1.0f}) {
    female.updateTable(a);
    EXPECT_GT(female.table[368], 0.0f) << a;
    EXPECT_EQ(female.table[369], 0.0f) << a;
  }
  GlottalPulseTable male(false, 20040, 40, 24, 24);
  EXPECT_EQ(male.fall_end, 328);
  // fall 24 .. 32: at full amplitude it ends rint(0.08 * 512) = 41 entries earlier
  GlottalPulseTable t(false, 20040, 40, 24, 32);
  EXPECT_EQ(t.fall_delta, 41.0f);
  t.updateTable(1.0f);
  EXPECT_GT(t.table[327], 0.0f);
  for (int i = 328; i < 512; ++i) ASSERT_EQ(t.table[i], 0.0f);
  t.updateTable(0.0f);
  EXPECT_GT(t.table[368], 0.0f);
  EXPECT_EQ(cap.warnings(), 0);

  // the read position wraps when it passes 511 (not 512): 511.5 becomes -0.5
  GlottalPulseTable w(true, 20000, 40, 24, 24);
  const float half_step = 100.0f * 0.5f * w.step;
  w.position = 511.5f - half_step;
  w.getSample(100.0f);
  EXPECT_NEAR(w.position, -0.5f + half_step, 1e-4);

  // a sine table read at 100 Hz gives 100 cycles a second
  GlottalPulseTable s(true, 20040, 40, 24, 24);
  int ups = 0;
  float prev = 0;
  for (int i = 0; i < 20040; ++i) {
    const float v = s.getSample(100.0f);
    if (i > 100 && prev < 0 && v >= 0) ++ups;
    prev = v;
  }
  EXPECT_NEAR(ups, 100, 1);
  s.reset();
  EXPECT_EQ(s.position, 0.0f);
}

TEST(GlottalPulseTable, SettingsOutsideTheTableAreClamped) {
  taMsgCapture cap;
  GlottalPulseTable g(false, 20040, 80, 30, 40);   // the fall would end at 120 % of the period
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Contains("do not fit one period"));
  EXPECT_LE(g.fall_end, 512);
  g.updateTable(0.3f);
  // frequencies past the oscillator's limit (and negative ones) are clamped, said once
  cap.Clear();
  for (float f : {50000.0f, 1e9f, -100.0f, NAN}) {
    const float v = g.getSample(f);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_GE(g.position, -1.0f);
    EXPECT_LT(g.position, 512.0f);
  }
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Contains("outside the oscillator's range"));
}

TEST(TubeResampler, RatesPerVoiceAndFreshOutput) {
  struct Voice {
    int tube_rate;
    float ratio;
    uint32_t time_step;
    bool up;
    int pad, fill;
  } voices[] = {{20040, 2.2005987f, 29781, true, 13, 998},
                {23360, 1.8878424f, 34715, true, 13, 998},
                {46760, 0.94311374f, 69489, false, 14, 996}};
  for (const Voice& v : voices) {
    SCOPED_TRACE(v.tube_rate);
    std::vector<float> out;
    TubeResampler r(v.tube_rate, 44100.0f, out);
    EXPECT_FLOAT_EQ(r.ratio, v.ratio);
    EXPECT_EQ(r.time_step, v.time_step);
    EXPECT_EQ(r.ratio >= 1.0f, v.up);
    EXPECT_EQ(r.pad, v.pad);
    EXPECT_EQ(r.fill_size, v.fill);
    EXPECT_EQ(r.impulse[0], 0.84615386f);
    // nothing until fill_size inputs, then about fill_size * ratio samples
    for (int i = 0; i < v.fill - 1; ++i) r.push(0.0f);
    EXPECT_TRUE(out.empty());
    r.push(0.0f);
    EXPECT_NEAR((double)out.size(), v.fill * v.ratio, 2.0);
    EXPECT_EQ(r.peak, 0.0f);
  }
}

TEST(TubeResampler, ConvertsASineAndFlushesTheEnd) {
  for (int in_rate : {20040, 46760}) {
    SCOPED_TRACE(in_rate);
    std::vector<float> out;
    TubeResampler r(in_rate, 44100.0f, out);
    const double f = 440;
    const int n_in = 20000;
    for (int i = 0; i < n_in; ++i) r.push((float)std::sin(2 * M_PI * f * i / in_rate));
    r.flush();
    // every input is through, the last ones included: the output starts pad input samples
    // (the ring's leading zeros) before the first input
    EXPECT_NEAR((double)out.size(), (n_in + r.pad) * r.ratio, 3.0);
    // the output is the sine at the output rate, delayed by pad input samples; down-sampling
    // stretches the response without rescaling it, a gain of 1 / ratio
    const double eff = 65536.0 / r.time_step, gain = r.ratio >= 1 ? 1.0 : 1.0 / r.ratio;
    double worst = 0;
    for (size_t k = 200; k + 200 < out.size(); ++k) {
      const double t_in = k / eff - r.pad;
      worst = std::max(worst, std::fabs(out[k] - gain * std::sin(2 * M_PI * f * t_in / in_rate)));
    }
    EXPECT_LT(worst, 0.01);
    EXPECT_NEAR(r.peak, gain, 0.02);
    // after reset the same input gives the same samples again
    const std::vector<float> first(out);
    out.clear();
    r.reset();
    for (int i = 0; i < n_in; ++i) r.push((float)std::sin(2 * M_PI * f * i / in_rate));
    r.flush();
    ASSERT_EQ(out.size(), first.size());
    for (size_t k = 0; k < out.size(); ++k) ASSERT_EQ(out[k], first[k]) << k;
  }
}

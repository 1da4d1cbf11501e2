// The auditory front end: windows and spectra, the mel filter bank and cepstrum, the Gabor
// filters, the stepping of trials along a sound and the table columns.
#include <gtest/gtest.h>

#include "AudGaborSpec.h"
#include "AuditoryProc.h"
#include "DataCol.h"
#include "DataTable.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "taAudioProc.h"
#include "taMsgSink.h"
#include "taSound.h"

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

std::unique_ptr<taSound> MakeSound(int rate, int chans, int frames, const std::function<float(int, int)>& f) {
  auto s = std::make_unique<taSound>();
  s->InitBuffer(frames, rate, chans);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < chans; ++c) taSound::WriteFloatAtIdx(f(i, c), s->SampleData(), i * chans + c, 1, 16);
  return s;
}

std::unique_ptr<taSound> Tone(int rate, float hz, int frames, float amp = 0.5f) {
  return MakeSound(rate, 1, frames, [=](int i, int) { return amp * std::sin(2.0f * (float)M_PI * hz * i / rate); });
}

int ArgMax(const float* v, int n) {
  int b = 0;
  for (int i = 1; i < n; ++i)
    if (v[i] > v[b]) b = i;
  return b;
}

// records the sample position of every step processed
class CountingProc : public AuditoryProc {
 public:
  std::vector<std::pair<int, int>> steps;   // (channel, input_pos)
  bool ProcessStep(int chan, int step) override {
    steps.emplace_back(chan, input_pos);
    return AuditoryProc::ProcessStep(chan, step);
  }
};

}  // namespace

TEST(AudInput, DerivedCountsAndInitFromSound) {
  AuditoryProc ap;
  EXPECT_EQ(ap.input.win_samples, 400);
  EXPECT_EQ(ap.input.step_samples, 80);
  EXPECT_EQ(ap.input.trial_samples, 1600);
  EXPECT_EQ(ap.input.trial_steps, 20);
  EXPECT_EQ(ap.input.total_steps, 44);
  EXPECT_TRUE(ap.NeedsInit());
  ap.Init();
  EXPECT_FALSE(ap.NeedsInit());
  EXPECT_EQ(ap.dft_size, 400);
  EXPECT_EQ(ap.dft_use, 201);
  EXPECT_EQ(ap.input.MSecToSamples(10), 160);
  EXPECT_FLOAT_EQ(ap.input.SamplesToMSec(80), 5);

  auto stereo = MakeSound(22050, 2, 100, [](int, int) { return 0.0f; });
  struct Case {
    int n_chans, chan, want_chans, want_chan;
  } cases[] = {{-1, 1, 2, 1}, {1, 0, 1, 0}, {5, 0, 2, 0}, {1, 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n_chans);
    AudInputSpec in;
    in.InitFromSound(stereo.get(), c.n_chans, c.chan);
    EXPECT_EQ(in.sample_rate, 22050);
    EXPECT_EQ(in.channels, c.want_chans);
    EXPECT_EQ(in.channel, c.want_chan);
  }
  AudInputSpec in;
  taMsgCapture cap;
  in.InitFromSound(nullptr);
  EXPECT_TRUE(cap.Contains("sound object NULL or not valid"));
  EXPECT_EQ(in.sample_rate, 16000);
  // lengths that would divide by zero or give empty windows keep usable counts
  in.step_msec = 0;
  in.win_msec = 0;
  in.UpdateAfterEdit();
  EXPECT_EQ(in.step_samples, 1);
  EXPECT_EQ(in.win_samples, 1);
  EXPECT_GE(in.trial_steps, 1);
}

TEST(MelFilters, EdgesAndWeightsOfTheDefaults) {
  AuditoryProc ap;
  ap.Init();
  const int want_bins[34] = {1,  2,  3,  4,  5,  6,  7,  9,  10, 12, 13, 15, 17, 19,  21,  24,  27,
                             30, 33, 36, 40, 44, 48, 53, 58, 63, 69, 75, 82, 90, 98, 106, 116, 126};
  ASSERT_EQ(ap.mel_pts_bin.size, 34);
  for (int i = 0; i < 34; ++i) EXPECT_EQ(ap.mel_pts_bin.el[i], want_bins[i]) << i;
  const float want_hz[4] = {120.0f, 186.4f, 258.1f, 335.7f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(ap.mel_pts_hz.el[i], want_hz[i], 0.05f) << i;
  EXPECT_NEAR(ap.mel_pts_hz.el[33], 10000.0f, 0.5f);
  EXPECT_EQ(ap.mel_filt_max_bins, 21);
  auto w = [&](int j, int b) { return ap.mel_filters.el[j * ap.mel_filt_max_bins + b]; };
  EXPECT_EQ(w(0, 0), 0.0f);
  EXPECT_EQ(w(0, 1), 1.0f);
  EXPECT_EQ(w(0, 2), 0.0f);
  const float f6[4] = {0, 0.5f, 1, 0};
  for (int b = 0; b < 4; ++b) EXPECT_FLOAT_EQ(w(6, b), f6[b]);
  for (int b = 0; b <= 20; ++b) EXPECT_NEAR(w(31, b), b <= 10 ? b * 0.1f : (20 - b) * 0.1f, 1e-6) << b;
  EXPECT_NEAR(MelFBankSpec::FreqToMel(700), 1127 * std::log(2.0f), 1e-3);
  EXPECT_NEAR(MelFBankSpec::MelToFreq(MelFBankSpec::FreqToMel(4321)), 4321, 0.05);
  EXPECT_EQ(MelFBankSpec::FreqToBin(8000, 400, 16000), 200);
}

TEST(MelFilters, EdgesStayInTheSpectrumAndSharedBinsPeak) {
  // hi_hz past the spectrum's reach, and many filters over few bins: neighbouring edges share
  // bins. Every edge is a bin of the spectrum, every weight finite, every row holds its filter.
  struct Case {
    int rate, n;
    float lo, hi;
  } cases[] = {{8000, 32, 120, 10000}, {16000, 80, 100, 2000}, {16000, 26, 300, 15990}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    AuditoryProc ap;
    ap.input.sample_rate = c.rate;
    ap.mel_fbank.n_filters = c.n;
    ap.mel_fbank.lo_hz = c.lo;
    ap.mel_fbank.hi_hz = c.hi;
    ap.UpdateAfterEdit();
    ASSERT_FALSE(ap.NeedsInit());
    for (int i = 0; i < c.n + 2; ++i) ASSERT_LT(ap.mel_pts_bin.el[i], ap.dft_use);
    bool shared = false;
    for (int j = 0; j < c.n; ++j) {
      const int lo = ap.mel_pts_bin.el[j], ctr = ap.mel_pts_bin.el[j + 1], hi = ap.mel_pts_bin.el[j + 2];
      ASSERT_LE(hi - lo + 1, ap.mel_filt_max_bins);
      shared |= lo == ctr;
      for (int b = 0; b < ap.mel_filt_max_bins; ++b) ASSERT_TRUE(std::isfinite(ap.mel_filters.el[j * ap.mel_filt_max_bins + b]));
      EXPECT_EQ(ap.mel_filters.el[j * ap.mel_filt_max_bins + (ctr - lo)], 1.0f) << j;
    }
    if (c.n == 80) { EXPECT_TRUE(shared); }
    auto snd = Tone(c.rate, 440, c.rate / 2);
    ASSERT_TRUE(ap.LoadSound(snd.get()));
    ASSERT_TRUE(ap.ProcessTrial());
    for (int i = 0; i < ap.mel_fbank_out.size; ++i) ASSERT_TRUE(std::isfinite(ap.mel_fbank_out.el[i]));
  }
}

TEST(AuditoryProc, PureToneChirpAndSilence) {
  // a 1000 Hz tone repeats exactly in a 400-sample window: its power sits in bin 25, and its
  // filter-bank energy in the filter with the largest weight on bin 25
  {
    AuditoryProc ap;
    ap.fbank_renorm.on = false;
    auto snd = Tone(16000, 1000, 8000);
    ASSERT_TRUE(ap.LoadSound(snd.get()));
    ASSERT_TRUE(ap.ProcessTrial());
    int best = 0;
    float bw = -1;
    for (int j = 0; j < ap.mel_fbank.n_filters; ++j) {
      const int lo = ap.mel_pts_bin.el[j], hi = ap.mel_pts_bin.el[j + 2];
      const float wt = (25 >= lo && 25 <= hi) ? ap.mel_filters.el[j * ap.mel_filt_max_bins + 25 - lo] : 0.0f;
      if (wt > bw) { bw = wt; best = j; }
    }
    for (int s = 0; s < ap.input.total_steps; ++s) {
      SCOPED_TRACE(s);
      EXPECT_EQ(ArgMax(ap.dft_power_trial_out.el + 201 * s, 201), 25);
      EXPECT_EQ(ArgMax(ap.mel_fbank_trial_out.el + 32 * s, 32), best);
    }
  }
  // a rising chirp moves up the bank step by step
  {
    AuditoryProc ap;
    ap.fbank_renorm.on = false;
    const int rate = 16000, frames = 8000;
    auto snd = MakeSound(rate, 1, frames, [&](int i, int) {
      const double t = (double)i / rate, f0 = 500, f1 = 7000, T = (double)frames / rate;
      return (float)(0.5 * std::sin(2 * M_PI * (f0 * t + 0.5 * (f1 - f0) / T * t * t)));
    });
    ASSERT_TRUE(ap.LoadSound(snd.get()));
    ASSERT_TRUE(ap.ProcessTrial());
    int prev = -1, first = -1, last = -1;
    for (int s = 0; s < ap.input.total_steps; ++s) {
      const int a = ArgMax(ap.mel_fbank_trial_out.el + 32 * s, 32);
      EXPECT_GE(a, prev) << "step " << s;
      prev = a;
      if (s == 0) first = a;
      last = a;
    }
    EXPECT_GE(last - first, 8);
  }
  // silence gives the floors: log power log_min, filter-bank log_min renormalised to 0, a
  // cepstrum of zeros with ln(0 + 1) = 0 at coefficient 0
  {
    AuditoryProc ap;
    auto snd = MakeSound(16000, 1, 4000, [](int, int) { return 0.0f; });
    ASSERT_TRUE(ap.LoadSound(snd.get()));
    ASSERT_TRUE(ap.ProcessTrial());
    for (int i = 0; i < ap.dft_log_power_trial_out.size; ++i) ASSERT_EQ(ap.dft_log_power_trial_out.el[i], -100.0f);
    for (int i = 0; i < ap.mel_fbank_trial_out.size; ++i) ASSERT_EQ(ap.mel_fbank_trial_out.el[i], 0.0f);
    for (int i = 0; i < ap.mfcc_dct_trial_out.size; ++i) ASSERT_EQ(ap.mfcc_dct_trial_out.el[i], 0.0f);
    ap.fbank_renorm.on = false;
    ap.StartNewSound();
    ASSERT_TRUE(ap.ProcessTrial());
    for (int i = 0; i < ap.mel_fbank_trial_out.size; ++i) ASSERT_EQ(ap.mel_fbank_trial_out.el[i], -10.0f);
    // a tiny power is logged as itself, not floored
    ap.dft.log_off = 1e-30f;
    ap.StartNewSound();
    ASSERT_TRUE(ap.ProcessTrial());
    EXPECT_NEAR(ap.dft_log_power_trial_out.el[0], std::log(1e-30f), 1e-3);
  }
}

TEST(AuditoryProc, TrialsStepAlongTheSoundComputingEachStepOnce) {
  CountingProc ap;
  auto snd = MakeSound(16000, 1, 16000, [](int i, int) { return 0.3f * std::sin(0.01f * i + 1e-5f * i * i); });
  ASSERT_TRUE(ap.LoadSound(snd.get()));
  ASSERT_TRUE(ap.ProcessTrial());
  EXPECT_EQ(ap.steps.size(), 44u);
  EXPECT_EQ(ap.steps.front().second, 0);
  EXPECT_EQ(ap.input_pos, 3520);
  EXPECT_EQ(ap.trial_start_pos, 0);
  EXPECT_EQ(ap.trial_end_pos, 1600 + 4 * 12 * 80);   // the first trial's end counts the border four times
  const float_Matrix before(ap.dft_power_trial_out);
  ASSERT_TRUE(ap.ProcessTrial());
  EXPECT_EQ(ap.steps.size(), 64u);
  EXPECT_EQ(ap.steps[44].second, 3520);
  EXPECT_EQ(ap.input_pos, 5120);
  EXPECT_EQ(ap.trial_start_pos, 3520 - 12 * 80);
  EXPECT_EQ(ap.trial_end_pos, 3520 - 12 * 80 + 1600);
  // the last 24 steps of the previous window are the first 24 of this one
  for (int s = 0; s < 24; ++s)
    for (int b = 0; b < 201; ++b) ASSERT_EQ(ap.dft_power_trial_out.el[b + 201 * s], before.el[b + 201 * (20 + s)]);
  // ... and equal what the same positions give computed afresh
  {
    AuditoryProc fresh;
    fresh.input.border_steps = 0;
    fresh.input.trial_msec = 5 * 64;
    fresh.UpdateAfterEdit();
    ASSERT_TRUE(fresh.LoadSound(snd.get()));
    ASSERT_TRUE(fresh.ProcessTrial());
    for (int s = 0; s < 44; ++s)
      for (int b = 0; b < 201; ++b)
        ASSERT_EQ(ap.dft_power_trial_out.el[b + 201 * s], fresh.dft_power_trial_out.el[b + 201 * (20 + s)]);
  }
  // stepping: one step each, continuing where the trials left off
  const int start = ap.trial_start_pos;
  ASSERT_TRUE(ap.StepToSample(start + 3 * 80 + 79));
  EXPECT_EQ(ap.steps.size(), 67u);
  EXPECT_EQ(ap.trial_start_pos, start + 240);
  std::set<int> pos;
  for (auto& s : ap.steps) EXPECT_TRUE(pos.insert(s.second).second) << "step at " << s.second << " computed twice";
  EXPECT_EQ(*pos.rbegin(), 66 * 80);
  // a target inside the current first step performs no step
  ASSERT_TRUE(ap.StepToSample(ap.trial_start_pos + 10));
  EXPECT_EQ(ap.steps.size(), 67u);
  taMsgCapture cap;
  EXPECT_FALSE(ap.StepToSample(ap.trial_start_pos - 1));
  EXPECT_TRUE(cap.Contains("target sample position is earlier than current trial start position!"));

  // without borders every trial processes all of its steps anew
  CountingProc nb;
  nb.input.border_steps = 0;
  nb.UpdateAfterEdit();
  ASSERT_TRUE(nb.LoadSound(snd.get()));
  ASSERT_TRUE(nb.ProcessTrial());
  ASSERT_TRUE(nb.ProcessTrial());
  EXPECT_EQ(nb.steps.size(), 40u);
  EXPECT_EQ(nb.steps[20].second, 1600);
}

TEST(AuditoryProc, EndOfSoundWindowsAndExhaustion) {
  AuditoryProc ap;
  // 3 whole steps and a bit: windows past the end are zero-filled, then nothing is left
  auto snd = MakeSound(16000, 1, 250, [](int, int) { return 0.5f; });
  ASSERT_TRUE(ap.LoadSound(snd.get()));
  EXPECT_EQ(ap.InputStepsLeft(), 3);
  ap.SoundToWindow(200, 0);
  for (int k = 0; k < 50; ++k) ASSERT_EQ(ap.window_in.el[k], 0.5f);
  for (int k = 50; k < 400; ++k) ASSERT_EQ(ap.window_in.el[k], 0.0f);
  ap.SoundToWindow(5000, 0);
  for (int k = 0; k < 400; ++k) ASSERT_EQ(ap.window_in.el[k], 0.0f);
  DataTable dt;
  ap.data_table = &dt;
  ap.save_mode = AuditoryProc::ADD_ROW;
  ASSERT_TRUE(ap.ProcessTrial());
  EXPECT_EQ(dt.rows, 1);
  EXPECT_LE(ap.InputStepsLeft(), 0);
  taMsgCapture cap;
  EXPECT_FALSE(ap.ProcessTrial());
  EXPECT_FALSE(ap.StepToSample(100000));
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_TRUE(cap.Contains("no steps worth of input sound available -- load a new sound"));
  EXPECT_EQ(dt.rows, 1);   // a failed trial adds no blank row
  cap.Clear();
  EXPECT_FALSE(ap.LoadSound(nullptr));
  EXPECT_TRUE(cap.Contains("sound object NULL or not valid"));
}

TEST(AuditoryProc, FirstStepIsNeverSmoothedAndEachChannelSmoothsWithItsOwn) {
  auto stereo = MakeSound(16000, 2, 8000, [](int i, int c) {
    return c == 0 ? 0.6f * std::sin(0.2f * i) : 0.2f * std::sin(0.05f * i + 0.001f * i * i);
  });
  AuditoryProc both;
  both.dft.prv_smooth = 0.5f;
  both.dft.UpdateAfterEdit();
  both.InitFromSound(stereo.get(), -1);
  DataTable dt2;
  both.data_table = &dt2;
  ASSERT_TRUE(both.LoadSound(stereo.get()));
  ASSERT_TRUE(both.ProcessTrial());
  ASSERT_TRUE(both.ProcessTrial());
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    AuditoryProc mono;
    mono.dft.prv_smooth = 0.5f;
    mono.dft.UpdateAfterEdit();
    mono.InitFromSound(stereo.get(), 1, c);
    mono.input.channel = c;
    DataTable dt1;
    mono.data_table = &dt1;
    ASSERT_TRUE(mono.LoadSound(stereo.get()));
    ASSERT_TRUE(mono.ProcessTrial());
    ASSERT_TRUE(mono.ProcessTrial());
    // every column of the channel equals the mono run's
    for (const char* part : {"_dft_pow", "_mel_fbank", "_mel_gabor1_raw", "_mel_gabor1", "_mel_gabor2_raw",
                             "_mel_gabor2", "_mel_mfcc"}) {
      SCOPED_TRACE(part);
      DataCol* a = dt2.FindColName(both.name + part + "_ch" + taString(c));
      DataCol* b = dt1.FindColName(mono.name + part);
      ASSERT_TRUE(a && b);
      ASSERT_EQ(a->cell_size(), b->cell_size());
      const float* x = static_cast<float_Matrix*>(a->AR())->el;
      const float* y = static_cast<float_Matrix*>(b->AR())->el;
      int diff = 0;
      for (int i = 0; i < a->cell_size(); ++i) diff += x[i] != y[i];
      EXPECT_EQ(diff, 0);
    }
  }
  // the very first step is the plain power whatever prv_smooth is
  AuditoryProc sm;
  sm.dft.prv_smooth = 0.9f;
  sm.dft.UpdateAfterEdit();
  AuditoryProc plain;
  auto snd = Tone(16000, 700, 4000);
  ASSERT_TRUE(sm.LoadSound(snd.get()));
  ASSERT_TRUE(plain.LoadSound(snd.get()));
  sm.ProcessTrial();
  plain.ProcessTrial();
  for (int b = 0; b < 201; ++b) ASSERT_EQ(sm.dft_power_trial_out.el[b], plain.dft_power_trial_out.el[b]);
  EXPECT_NE(sm.dft_power_trial_out.el[201 + 17], plain.dft_power_trial_out.el[201 + 17]);
}

TEST(AuditoryProc, AnotherRateReinitialisesAndMissingChannelsReadZeros) {
  AuditoryProc ap;
  ap.Init();
  auto snd = Tone(44100, 440, 44100 / 2);
  taMsgCapture cap;
  ASSERT_TRUE(ap.LoadSound(snd.get()));
  EXPECT_TRUE(cap.Contains("sample rate does not match sound -- re-initializing with new rate of: 44100"));
  EXPECT_EQ(ap.input.win_samples, 1103);
  EXPECT_EQ(ap.dft_size, 1103);
  EXPECT_EQ(ap.dft_use, 552);
  ASSERT_TRUE(ap.ProcessTrial());
  // 440 Hz in bins of 44100 / 1103 Hz
  EXPECT_EQ(ArgMax(ap.dft_power_trial_out.el + 552 * 5, 552), 11);

  // three channels of a stereo sound: the third reads as zeros (the silence floors)
  auto stereo = MakeSound(16000, 2, 4000, [](int i, int c) { return 0.4f * std::sin(0.1f * (c + 1) * i); });
  AuditoryProc three;
  three.input.channels = 3;
  three.UpdateAfterEdit();
  cap.Clear();
  ASSERT_TRUE(three.LoadSound(stereo.get()));
  EXPECT_TRUE(cap.Contains("the missing channels read as zeros"));
  ASSERT_TRUE(three.ProcessTrial());
  const int per = 201 * 44;
  for (int i = 0; i < per; ++i) ASSERT_EQ(three.dft_power_trial_out.el[2 * per + i], 0.0f);
  EXPECT_GT(three.dft_power_trial_out.el[per + 201 * 3 + 10], 0.0f);
  // one channel beyond the sound's
  AuditoryProc beyond;
  beyond.input.channel = 4;
  cap.Clear();
  ASSERT_TRUE(beyond.LoadSound(stereo.get()));
  EXPECT_TRUE(cap.Contains("channel 4 is not in the sound"));
  ASSERT_TRUE(beyond.ProcessTrial());
  EXPECT_EQ(beyond.dft_power_trial_out.el[300], 0.0f);
}

TEST(AuditoryProc, EditsThatChangeSizesReinitialiseBeforeAnyUse) {
  // each edit changes a size the matrices were made for; the next trial re-initialises (the
  // sound has to be loaded again) instead of reading or writing outside them
  struct Edit {
    const char* what;
    std::function<void(AuditoryProc&)> apply;
  } edits[] = {
      {"channels", [](AuditoryProc& a) { a.input.channels = 2; }},
      {"border_steps", [](AuditoryProc& a) { a.input.border_steps = 3; }},
      {"trial_msec", [](AuditoryProc& a) { a.input.trial_msec = 200; }},
      {"gabor1 sizes", [](AuditoryProc& a) { a.gabor1.sz_time = 10; a.gabor1.sz_freq = 4; }},
      {"gabor2 spacing", [](AuditoryProc& a) { a.gabor2.spc_freq = 1; }},
      {"gabor3 on", [](AuditoryProc& a) { a.gabor3.on = true; }},
  };
  auto snd = Tone(16000, 500, 16000);
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    AuditoryProc ap;
    ASSERT_TRUE(ap.LoadSound(snd.get()));
    ASSERT_TRUE(ap.ProcessTrial());
    e.apply(ap);
    // the specs' own edits (derived counts); the processor's edit, which would re-initialise
    // at once, does not run
    for (taBase* sp : std::initializer_list<taBase*>{&ap.input, &ap.gabor1, &ap.gabor2, &ap.gabor3}) sp->UpdateAfterEdit();
    EXPECT_TRUE(ap.NeedsInit());
    taMsgCapture cap;
    EXPECT_FALSE(ap.ProcessTrial());
    EXPECT_TRUE(cap.Contains("load a new sound"));
    EXPECT_FALSE(ap.NeedsInit());
    ASSERT_TRUE(ap.LoadSound(snd.get()));
    ASSERT_TRUE(ap.ProcessTrial());
    ASSERT_TRUE(ap.ProcessTrial());
  }
}

TEST(AudGabor, FiltersGeometryAndResponses) {
  AuditoryProc ap;
  ap.Init();
  EXPECT_EQ(ap.gabor1_geom.x, 10);
  EXPECT_EQ(ap.gabor1_geom.y, 13);
  EXPECT_EQ(ap.gabor2_geom.x, 5);
  EXPECT_EQ(ap.gabor2_geom.y, 5);
  // every filter: positives sum to 1, negatives to -1
  for (float phase : {0.0f, 1.5708f}) {
    for (bool circle : {true, false}) {
      AudGaborSpec g;
      g.phase_off = phase;
      g.circle_edge = circle;
      float_Matrix f;
      g.RenderFilters(f);
      ASSERT_EQ(f.dims(), 3);
      ASSERT_EQ(f.dim(2), 7);
      for (int k = 0; k < 7; ++k) {
        double pos = 0, neg = 0;
        for (int i = 0; i < 36; ++i) (f.el[36 * k + i] > 0 ? pos : neg) += f.el[36 * k + i];
        EXPECT_NEAR(pos, 1.0, 1e-5) << k;
        if (neg != 0) { EXPECT_NEAR(neg, -1.0, 1e-5) << k; }
      }
      // the corner of the square is cut by the circle only when circle_edge is on; the
      // vertical (m = 2) filter's corner has a Gaussian value otherwise
      const float corner = f.el[36 * 5 + 0];
      if (circle) EXPECT_EQ(corner, 0.0f);
      else EXPECT_NE(corner, 0.0f);
      if (phase > 1) {
        // even filters: the vertical one is symmetric in time about its centre
        for (int fq = 0; fq < 6; ++fq)
          for (int t = 0; t < 3; ++t) EXPECT_NEAR(f.el[36 * 5 + t + 6 * fq], f.el[36 * 5 + (5 - t) + 6 * fq], 1e-5);
      }
    }
  }

  // responses against the defining sum, split by sign and scaled by the gain
  ap.gabor_kwta.on = false;
  auto snd = MakeSound(16000, 1, 8000, [](int i, int) {
    const double t = i / 16000.0;
    return (float)(0.5 * std::sin(2 * M_PI * (300 * t + 4000 * t * t)) * (i % 3000 < 1500 ? 1 : 0.2));
  });
  ASSERT_TRUE(ap.LoadSound(snd.get()));
  ASSERT_TRUE(ap.ProcessTrial());
  ASSERT_TRUE(ap.ProcessTrial());
  const int n = 32, ny = 13;
  int neg_seen = 0, pos_seen = 0;
  for (int ti : {0, 4, 9})
    for (int fi : {0, 6, 12})
      for (int k = 0; k < 7; ++k) {
        const int s = ti * 2, in_st = s + 9, f0 = fi * 2;   // t_off = 3 - 12
        double r = 0;
        for (int df = 0; df < 6; ++df)
          for (int dt = 0; dt < 6; ++dt)
            r += ap.gabor1_filters.el[dt + 6 * (df + 6 * k)] * ap.mel_fbank_trial_out.el[(f0 + df) + n * (in_st + dt)];
        const float p0 = ap.gabor1_trial_raw.el[2 * k + 14 * (fi + ny * ti)];
        const float p1 = ap.gabor1_trial_raw.el[2 * k + 1 + 14 * (fi + ny * ti)];
        if (r >= 0) {
          EXPECT_NEAR(p0, 2 * r, 1e-4);
          EXPECT_EQ(p1, 0.0f);
          pos_seen++;
        } else {
          EXPECT_EQ(p0, 0.0f);
          EXPECT_NEAR(p1, -2 * r, 1e-4);
          neg_seen++;
        }
      }
  EXPECT_GT(neg_seen, 0);
  EXPECT_GT(pos_seen, 0);
  // without the competition the final output is the raw one
  for (int i = 0; i < ap.gabor1_trial_raw.size; ++i) ASSERT_EQ(ap.gabor1_trial_out.el[i], ap.gabor1_trial_raw.el[i]);
  // with it, a competition ran: outputs differ from the raw values and stay in 0 .. 1
  ap.gabor_kwta.on = true;
  ap.StartNewSound();
  ASSERT_TRUE(ap.ProcessTrial());
  int differ = 0;
  for (int i = 0; i < ap.gabor1_trial_raw.size; ++i) {
    differ += ap.gabor1_trial_out.el[i] != ap.gabor1_trial_raw.el[i];
    ASSERT_GE(ap.gabor1_trial_out.el[i], 0.0f);
    ASSERT_LE(ap.gabor1_trial_out.el[i], 1.0f);
  }
  EXPECT_GT(differ, 0);
}

TEST(AudGabor, SpacingsHaveAFloorAndSetsWithoutPositionsAreOff) {
  AudGaborSpec g;
  EXPECT_EQ(g.spc_time, 1);
  EXPECT_EQ(g.spc_freq, 1);
  g.spc_time = 0;
  g.spc_freq = -3;
  g.UpdateAfterEdit();
  EXPECT_EQ(g.spc_time, 1);
  EXPECT_EQ(g.spc_freq, 1);
  AuditoryProc ap;
  ap.gabor3.on = true;   // its spacings are the spec's default of 1
  ap.gabor2.sz_freq = 32;
  DataTable dt;
  ap.data_table = &dt;
  taMsgCapture cap;
  ap.UpdateAfterEdit();
  EXPECT_TRUE(cap.Contains("gabor2 has sz_freq 32 but there are only 32 mel filters"));
  EXPECT_EQ(ap.gabor3_geom.x, 20);
  EXPECT_EQ(ap.gabor3_geom.y, 26);
  EXPECT_EQ(ap.gabor2_geom.y, 0);
  auto snd = Tone(16000, 800, 8000);
  ASSERT_TRUE(ap.LoadSound(snd.get()));
  ASSERT_TRUE(ap.ProcessTrial());
  EXPECT_FALSE(dt.FindColName(ap.name + "_mel_gabor2"));
  DataCol* g3 = dt.FindColName(ap.name + "_mel_gabor3");
  ASSERT_TRUE(g3);
  EXPECT_EQ(g3->cell_geom.dim(2), 20);
  EXPECT_EQ(g3->cell_geom.dim(3), 26);
}

TEST(AuditoryProc, TableColumnsRowsAndCells) {
  auto snd = MakeSound(16000, 1, 16000, [](int i, int) { return 0.4f * std::sin(0.05f * i + 2e-6f * i * i); });
  AuditoryProc ap;
  ap.name = "aud";
  DataTable dt;
  ap.data_table = &dt;
  ASSERT_TRUE(ap.LoadSound(snd.get()));
  ASSERT_TRUE(ap.ProcessTrial());
  struct Col {
    const char* name;
    std::vector<int> geom;
  } cols[] = {{"aud_dft_pow", {44, 201}},           {"aud_mel_fbank", {44, 32}},
              {"aud_mel_gabor1_raw", {7, 2, 10, 13}}, {"aud_mel_gabor1", {7, 2, 10, 13}},
              {"aud_mel_gabor2_raw", {7, 2, 5, 5}},   {"aud_mel_gabor2", {7, 2, 5, 5}},
              {"aud_mel_mfcc", {44, 13}}};
  ASSERT_EQ(dt.cols(), 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(cols[i].name);
    DataCol* c = dt.data.FastEl(i);
    EXPECT_EQ(c->name, taString(cols[i].name));
    EXPECT_EQ(c->valtype, taBase::VT_FLOAT);
    ASSERT_EQ(c->cell_geom.dims(), (int)cols[i].geom.size());
    for (size_t d = 0; d < cols[i].geom.size(); ++d) EXPECT_EQ(c->cell_geom.dim((int)d), cols[i].geom[d]);
  }
  EXPECT_EQ(dt.rows, 1);
  // cells: the power cell is (step, bin) of the log power; the Gabor cells put time third
  const float* pw = static_cast<float_Matrix*>(dt.FindColName("aud_dft_pow")->AR())->el;
  for (int st : {0, 13, 43})
    for (int b : {0, 25, 200}) EXPECT_EQ(pw[st + 44 * b], ap.dft_log_power_trial_out.el[b + 201 * st]);
  const float* gc = static_cast<float_Matrix*>(dt.FindColName("aud_mel_gabor1")->AR())->el;
  for (int ti : {0, 9})
    for (int fi : {0, 5, 12})
      for (int kp : {0, 3, 13}) EXPECT_EQ(gc[kp + 14 * (ti + 10 * fi)], ap.gabor1_trial_out.el[kp + 14 * (fi + 13 * ti)]);
  const float* mf = static_cast<float_Matrix*>(dt.FindColName("aud_mel_mfcc")->AR())->el;
  EXPECT_EQ(mf[7 + 44 * 12], ap.mfcc_dct_trial_out.el[12 + 32 * 7]);

  // FIRST_ROW overwrites its one row
  ASSERT_TRUE(ap.ProcessTrial());
  EXPECT_EQ(dt.rows, 1);
  // ADD_ROW: one row per trial and one per StepToSample, the first trial's included
  DataTable add;
  AuditoryProc aa;
  aa.save_mode = AuditoryProc::ADD_ROW;
  aa.data_table = &add;
  ASSERT_TRUE(aa.LoadSound(snd.get()));
  ASSERT_TRUE(aa.StepToSample(400));   // runs the first trial, then steps, into one row
  EXPECT_EQ(add.rows, 1);
  ASSERT_TRUE(aa.ProcessTrial());
  EXPECT_EQ(add.rows, 2);
  ASSERT_TRUE(aa.StepToSample(aa.trial_start_pos + 160));
  EXPECT_EQ(add.rows, 3);
  taMsgCapture cap;
  EXPECT_FALSE(aa.StepToSample(0));
  EXPECT_EQ(add.rows, 3);   // a refused target adds no row
  // NONE_SAVE computes everything but leaves the table alone
  DataTable none;
  AuditoryProc an;
  an.save_mode = AuditoryProc::NONE_SAVE;
  an.data_table = &none;
  ASSERT_TRUE(an.LoadSound(snd.get()));
  const int cols_before = none.cols();
  ASSERT_TRUE(an.ProcessTrial());
  EXPECT_EQ(none.rows, 0);
  EXPECT_EQ(none.cols(), cols_before);
  EXPECT_FALSE(an.NewTableRow());
  EXPECT_FALSE(an.OutputToTable(0));
  EXPECT_NE(an.mel_fbank_trial_out.el[32 * 20 + 10], 0.0f);
  // two channels: every name ends in the channel
  AuditoryProc st;
  st.name = "st";
  st.input.channels = 2;
  DataTable sdt;
  st.data_table = &sdt;
  auto stereo = MakeSound(16000, 2, 4000, [](int i, int c) { return 0.3f * std::sin(0.02f * (c + 1) * i); });
  ASSERT_TRUE(st.LoadSound(stereo.get()));
  ASSERT_TRUE(st.ProcessTrial());
  EXPECT_EQ(sdt.cols(), 14);
  for (int c = 0; c < 2; ++c)
    for (const char* part : {"_dft_pow", "_mel_fbank", "_mel_gabor1_raw", "_mel_gabor1", "_mel_gabor2_raw",
                             "_mel_gabor2", "_mel_mfcc"})
      EXPECT_TRUE(sdt.FindColName(taString("st") + part + "_ch" + taString(c))) << part << c;
  // the mel filter bank off writes no columns at all
  AuditoryProc off;
  off.mel_fbank.on = false;
  DataTable odt;
  off.data_table = &odt;
  ASSERT_TRUE(off.LoadSound(snd.get()));
  ASSERT_TRUE(off.ProcessTrial());
  EXPECT_EQ(odt.cols(), 0);
}

TEST(AuditoryProc, FilterDisplaysFillTheirTables) {
  AuditoryProc ap;
  ap.name = "aud";
  {
    taMsgCapture cap;
    ap.PlotMelFilters(nullptr);
    EXPECT_TRUE(cap.Contains("no table given and no project to make one in -- pass a table"));
  }
  DataTable mt;
  taMsgCapture cap;
  ap.PlotMelFilters(&mt);   // initialises first
  ASSERT_EQ(mt.rows, 201);
  EXPECT_EQ(mt.GetValAsFloat("Bin", 9), 9.0f);
  DataCol* fc = mt.FindColName("Filters");
  ASSERT_TRUE(fc);
  const float* f = static_cast<float_Matrix*>(fc->AR())->el;
  EXPECT_FLOAT_EQ(f[32 * 8 + 6], 0.5f);   // filter 6 on bins 7 .. 10: 0, 0.5, 1, 0
  EXPECT_FLOAT_EQ(f[32 * 9 + 6], 1.0f);
  EXPECT_EQ(f[32 * 11 + 6], 0.0f);

  DataTable gt;
  cap.Clear();
  ap.GridGaborFilters(&gt, 1);
  EXPECT_EQ(cap.errors(), 0);
  ASSERT_EQ(gt.rows, 7);
  EXPECT_EQ(gt.GetValAsString("Name", 3), taString("Filter: 3"));
  EXPECT_EQ(gt.GetUserData("N_ROWS").toInt(), 7);
  EXPECT_GT(gt.GetUserData("SCALE_MAX").toFloat(), 0.0f);
  EXPECT_EQ(gt.GetUserData("SCALE_MIN").toFloat(), -gt.GetUserData("SCALE_MAX").toFloat());
  DataTable none;
  ap.GridGaborFilters(&none, 4);
  EXPECT_EQ(none.rows, 0);
}

// a set's RenderFilters and GridFilters called from a script fill the matrix the script
// gives as the C++ call does, and GridFilters lists them in the table
TEST(AudGabor, RenderAndGridFiltersFromAScript) {
  auto* g = new AudGaborSpec;
  taBase::Ref(g);
  g->on = true;
  g->sz_time = 6;
  g->sz_freq = 6;
  g->UpdateAfterEdit();
  float_Matrix want;
  g->RenderFilters(want);
  auto* flt = new float_Matrix;
  taBase::Ref(flt);
  auto* dt = new DataTable;
  taBase::Ref(dt);
  {   // the host and its references end before the objects are released
  ZscStandaloneHost host;
  host.AddVar("g", AudGaborSpec::StatTypeDef(), Variant((taBase*)g));
  host.AddVar("flt", float_Matrix::StatTypeDef(), Variant((taBase*)flt));
  host.AddVar("dt", DataTable::StatTypeDef(), Variant((taBase*)dt));
  taMsgCapture cap;
  {
    ZscScript s;
    ASSERT_TRUE(s.Compile("g.RenderFilters(flt); return String(flt.dims()) + \" \" + flt.dim(2);", &host)) << cap.Last();
    ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(s.return_value().toString(), taString("3 ") + taString(g->n_filters));
    ASSERT_EQ(flt->geom, want.geom);
    for (int i = 0; i < want.size; ++i) ASSERT_EQ(flt->FastEl_Flat(i), want.FastEl_Flat(i)) << i;
  }
  {
    flt->Reset();
    ZscScript s;
    ASSERT_TRUE(s.Compile("g.GridFilters(flt, dt); return dt.rows;", &host)) << cap.Last();
    ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(s.return_value().toInt(), g->n_filters);
    EXPECT_EQ(flt->geom, want.geom);
  }
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  }
  taBase::unRefDone(dt);
  taBase::unRefDone(flt);
  taBase::unRefDone(g);
}

TEST(AudioProc, SpeakTextWarnsWithTheText) {
  taMsgCapture cap;
  EXPECT_FALSE(taAudioProc::SpeakText("hello there"));
  EXPECT_TRUE(cap.Contains("Sorry, SpeakText not supported on this platform. Should be saying: hello there"));
}

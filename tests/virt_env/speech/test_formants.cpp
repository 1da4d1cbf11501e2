// Formants measured in the output: the measurer on resonances of known frequency, then the
// synthesizer's neutral tube, whose resonances the tube's length fixes.
#include <gtest/gtest.h>

#include "FormantMeasure.h"
#include "VocalTract.h"
#include "taSound.h"

#include <cstdlib>
#include <filesystem>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

TEST(Formants, MeasurerFindsKnownResonances) {
  // a 100 Hz pulse train through three two-pole resonators
  struct Case {
    double f[3], bw[3];
  } cases[] = {{{500, 1500, 2500}, {60, 90, 120}}, {{300, 2300, 3000}, {50, 100, 150}}, {{750, 1200, 2600}, {80, 90, 120}}};
  const double fs = 44100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f[0]);
    std::vector<float> x(16384, 0.0f);
    for (size_t i = 0; i < x.size(); i += 441) x[i] = 1.0f;   // 100 Hz
    for (int k = 0; k < 3; ++k) {
      const double r = std::exp(-M_PI * c.bw[k] / fs), th = 2 * M_PI * c.f[k] / fs;
      const double a1 = 2 * r * std::cos(th), a2 = -r * r;
      double y1 = 0, y2 = 0;
      for (float& v : x) {
        const double y = v + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        v = (float)y;
      }
    }
    const auto f = FormantMeasure::Measure(x, fs, 4000, 8192);
    ASSERT_EQ(f.size(), 3u);
    // linear prediction pulls a low first formant toward a harmonic: within 8 %
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(f[k], c.f[k], 0.08 * c.f[k]) << k;
  }
}

TEST(Formants, TheNeutralTubeResonatesAtOddQuarterWaves) {
  // a tube of one radius throughout, closed at the glottis and open at the lips, resonates
  // at (2k - 1) c / 4L, the lowest a little lower for the radiation at the lips (measured:
  // 447, 1447, 2433 Hz for 501, 1503, 2505)
  VocalTract vt;
  vt.SetVoice(VoiceParams::MALE);
  vt.cur_ctrl.glot_pitch = -10;
  vt.cur_ctrl.glot_vol = 60;
  for (int i = VocalTractCtrl::R2; i <= VocalTractCtrl::R8; ++i) vt.cur_ctrl.ParamVal(i) = 0.8f;
  vt.InitSynth();
  for (int i = 0; i < 40; ++i) vt.Synthesize();
  const double c = VocalTract::speedOfSound(vt.config.temp) * 100.0, L = vt.tube_length();
  ASSERT_GT(vt.OutputData().size(), 30000u);
  const auto f = FormantMeasure::Measure(vt.OutputData(), 44100, 20000, 8192);
  ASSERT_GE(f.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const double want = (2 * k + 1) * c / (4 * L);
    EXPECT_LT(f[k], want * 1.02) << k;
    EXPECT_GT(f[k], want * (k == 0 ? 0.85 : 0.93)) << k;
  }
  RecordProperty("F1", std::to_string(f[0]));
  RecordProperty("F2", std::to_string(f[1]));
  RecordProperty("F3", std::to_string(f[2]));
}

TEST(Formants, FittedVowelsKeepTheirTargets) {
  // the committed results of tools/speech/fit_vowels: every vowel's radii, at the default
  // voice, give F1 and F2 within 10 % of the published average it was fitted to
  std::ifstream in(std::string(CALVETRA_SOURCE_DIR) + "/tools/speech/vowel_radii.tsv");
  ASSERT_TRUE(in.good());
  std::string line;
  int n = 0;
  double ee_f1 = 0, ee_f2 = 0, min_f1 = 1e9, max_f2 = 0;
  std::map<std::string, double> f1s, f2s;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    std::string sym, as_in;
    double t[3], m[3];
    float r[7];
    ss >> sym >> as_in >> t[0] >> t[1] >> t[2] >> m[0] >> m[1] >> m[2];
    for (float& x : r) ss >> x;
    ASSERT_FALSE(ss.fail()) << line;
    SCOPED_TRACE(sym);
    VocalTract vt;
    vt.cur_ctrl.glot_pitch = -8;
    vt.cur_ctrl.glot_vol = 60;
    for (int i = 0; i < 7; ++i) vt.cur_ctrl.ParamVal(VocalTractCtrl::R2 + i) = r[i];
    vt.InitSynth();
    for (int i = 0; i < 36; ++i) vt.Synthesize();
    const auto f = FormantMeasure::Measure(vt.OutputData(), 44100, 18000, 8192);
    ASSERT_GE(f.size(), 2u);
    EXPECT_NEAR(f[0], t[0], 0.1 * t[0]);
    EXPECT_NEAR(f[1], t[1], 0.1 * t[1]);
    if (sym == "ee") {
      ee_f1 = f[0];
      ee_f2 = f[1];
    }
    f1s[sym] = f[0];
    f2s[sym] = f[1];
    min_f1 = std::min(min_f1, f[0]);
    max_f2 = std::max(max_f2, f[1]);
    ++n;
  }
  EXPECT_EQ(n, 12);
  // the close front vowel has the lowest F1 and the highest F2 of them all
  EXPECT_EQ(ee_f1, min_f1);
  EXPECT_EQ(ee_f2, max_f2);
  // an open vowel has the highest F1
  const auto top_f1 = std::max_element(f1s.begin(), f1s.end(),
                                       [](const auto& x, const auto& y) { return x.second < y.second; });
  EXPECT_TRUE(top_f1->first == "a" || top_f1->first == "aa") << top_f1->first;
  // the close back vowel has the lowest F2 of every vowel but the one of "bought", which the
  // women's averages put 30 Hz below it: there it keeps within 5 %
  for (const auto& [sym, f2] : f2s) {
    if (sym == "uu") continue;
    SCOPED_TRACE(sym);
    if (sym == "aw")
      EXPECT_NEAR(f2s["uu"], f2, 0.05 * f2);
    else
      EXPECT_LT(f2s["uu"], f2);
  }
}

TEST(Formants, MeasurerKeepsTheOrderOfAnotherSynthesizersVowels) {
  // espeak-ng's vowels in h_d words (a formant synthesizer of its own, not ours): the
  // measurer finds the close front vowel at the lowest F1 and highest F2, the open back
  // vowel at the highest F1, and the back vowels' F2 below the front ones'
  const std::string dir = (std::filesystem::temp_directory_path() / ("calvetra_espeak_" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  struct V {
    const char* word;
    bool front;
    double f1 = 0, f2 = 0;
  } vs[] = {{"heed", true}, {"hid", true}, {"head", true}, {"had", true}, {"hod", false}, {"hood", false}};
  for (V& v : vs) {
    SCOPED_TRACE(v.word);
    const std::string f = dir + "/" + v.word + ".wav";
    ASSERT_EQ(std::system(("espeak-ng -v en-us -w '" + f + "' " + v.word + " 2>/dev/null").c_str()), 0)
        << "espeak-ng is not installed (scripts/install-deps.sh installs it)";
    taSound s;
    ASSERT_TRUE(s.LoadSound(f.c_str()));
    float_Matrix m;
    ASSERT_TRUE(s.SoundToMatrix(&m, 0));
    std::vector<float> x(m.el, m.el + m.size);
    // the vowel's nucleus: the loudest stretch
    const int n = 2048;
    int best = 0;
    double be = 0;
    for (int st = 0; st + n < (int)x.size(); st += 256) {
      double e = 0;
      for (int i = st; i < st + n; ++i) e += (double)x[i] * x[i];
      if (e > be) { be = e; best = st; }
    }
    const auto fm = FormantMeasure::Measure(x, s.SampleRate(), best, n);
    ASSERT_GE(fm.size(), 2u);
    v.f1 = fm[0];
    v.f2 = fm[1];
  }
  std::filesystem::remove_all(dir);
  for (const V& v : vs) {
    if (&v == &vs[0]) continue;
    EXPECT_LT(vs[0].f1, v.f1) << v.word;
    EXPECT_GT(vs[0].f2, v.f2) << v.word;
    if (&v != &vs[4]) { EXPECT_GT(vs[4].f1, v.f1) << v.word; }
  }
  for (const V& a : vs)
    for (const V& b : vs)
      if (a.front && !b.front) { EXPECT_GT(a.f2, b.f2) << a.word << " " << b.word; }
}

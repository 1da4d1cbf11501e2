// The built-in phone table: its phones, the dictionary spoken through it, and checks on the
// sound that need no ear.
#include <gtest/gtest.h>

#include "DataCol.h"
#include "VocalTract.h"
#include "speech_test_util.h"
#include "complex_float_Matrix.h"
#include "taMath_float.h"
#include "taMsgSink.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Root mean square of n samples from st. The caller keeps st + n within o and n above zero, since
// neither is checked here.
double Rms(const std::vector<float>& o, int st, int n) {
  double s = 0;
  for (int i = st; i < st + n; ++i) s += (double)o[i] * o[i];
  return std::sqrt(s / n);
}

}  // namespace

TEST(EnglishPhones, TheTableAndTheDictionaryThroughIt) {
  VocalTract vt;
  ASSERT_TRUE(vt.LoadEnglishPhones());
  ASSERT_EQ(vt.phone_table.rows, 130);
  // A set drops duplicates, so 130 entries from 130 rows means that no phone name occurs twice.
  std::set<std::string> phones;
  for (int r = 0; r < 130; ++r) phones.insert(vt.phone_table.GetValAsString("phone", r).chars());
  EXPECT_EQ(phones.size(), 130u);
  const int pause = vt.phone_table.FindVal("#", "phone");
  ASSERT_GE(pause, 0);
  EXPECT_EQ(vt.phone_table.GetValAsFloat("duration", pause), 72.0f);
  EXPECT_EQ(vt.phone_table.GetValAsFloat("transition", pause), 20.0f);
  // every phone of every dictionary word, stressed or not, is in the table
  ASSERT_TRUE(vt.LoadEnglishDict());
  DataCol* pc = vt.dict_table.FindColName("phones");
  int missing = 0;
  for (int r = 0; r < vt.dict_table.rows; ++r) {
    std::string s = pc->GetValAsString(r).chars();
    // Only the part before '%' holds phones. Without a '%', find gives npos and substr keeps the
    // whole string.
    s = s.substr(0, s.find('%'));
    std::string sym;
    bool stress = false;
    // Runs one step past the end, where c becomes a '.', so the last phone is looked up too
    // although no separator follows it.
    for (size_t i = 0; i <= s.size(); ++i) {
      const char c = i < s.size() ? s[i] : '.';
      if (c == '\'') stress = true;
      else if (c == '_' || c == '.') {
        // The dictionary may put the stress mark before the symbol, the table has it at the end:
        // "'aa_t" is looked up as "aa'" and then "t". The flag is cleared with the symbol, so
        // stress never carries over to the next phone.
        missing += !phones.count(sym + (stress ? "'" : ""));
        sym.clear();
        stress = false;
      } else {
        sym += c;
      }
    }
  }
  EXPECT_EQ(missing, 0);
}

TEST(EnglishPhones, FricativesStopsAndNasalsSoundAsTheyShould) {
  VocalTract vt;
  // Clears the output first, so the samples belong to this phone string alone. The lambda returns
  // a copy, so o below stays valid when a later call resets vt.
  auto steady = [&](const char* ph) {
    vt.ResetOutputData();
    EXPECT_TRUE(vt.SynthPhones(ph, true, false));
    return vt.OutputData();
  };
  // s: its noise high, most of it above 3.5 kHz; sh: centred lower than s
  {
    const auto o = steady("s");
    // A window of 2048 samples, about 46 ms, centred on the middle of the sound, away from its
    // onset and end.
    const int n = 2048, st = (int)o.size() / 2 - n / 2;
    EXPECT_GT(BandShare(o, st, n, 3500, 8000), 0.6);
    const double s_lo = BandShare(o, st, n, 1500, 3500);
    const auto o2 = steady("sh");
    EXPECT_GT(BandShare(o2, (int)o2.size() / 2 - n / 2, n, 1500, 3500), s_lo);
  }
  // m: a nasal keeps its energy low
  {
    const auto o = steady("m");
    const int n = 2048;
    EXPECT_GT(BandShare(o, (int)o.size() / 2 - n / 2, n, 0, 1000), 0.8);
  }
  // t between vowels: a near-silent closure before the release
  {
    const auto o = steady("aa_t_aa");
    const int w = 441;   // 10 ms
    double vmax = 0, cmin = 1e9;
    // Leaves out 2000 samples, about 45 ms, at either end; a quiet start or finish would otherwise
    // pass for the closure in cmin.
    for (int st = 2000; st + w < (int)o.size() - 2000; st += w) {
      const double r = Rms(o, st, w);
      vmax = std::max(vmax, r);
      cmin = std::min(cmin, r);
    }
    EXPECT_LT(cmin, 0.1 * vmax);
  }
}

TEST(EnglishPhones, ASentenceSavedAsWav) {
  VocalTract vt;
  taMsgCapture cap;   // no sound device here
  ASSERT_TRUE(vt.SynthWords("this is my voice", true, false));
  const auto& o = vt.OutputData();
  // More than 22050 samples also keeps st below from going negative: it is at least 22051 - 2048 -
  // 441 = 19562.
  ASSERT_GT(o.size(), 44100u / 2);
  // the last phone, s, reaches the sound: its high noise fills the end
  const int n = 2048, st = (int)o.size() - n - 441;
  double loud = 0;
  // The loudest whole window is the reference, so the check on the end does not depend on the
  // overall level.
  for (int w = 0; w + n < (int)o.size(); w += n) loud = std::max(loud, Rms(o, w, n));
  EXPECT_GT(Rms(o, st, n), 0.02 * loud);
  EXPECT_GT(BandShare(o, st, n, 3500, 8000), 0.5);
  RecordProperty("end_rms_share", std::to_string(Rms(o, st, n) / loud));
  // The process id keeps test runs going on at the same time from sharing a file.
  const std::string f = (std::filesystem::temp_directory_path() / ("calvetra_speech_" + std::to_string(::getpid()) + ".wav")).string();
  ASSERT_TRUE(vt.SaveSound(f));
  auto soxi = [&](const char* opt) {
    std::string out;
    // If soxi cannot run, out stays empty and the comparisons below fail.
    if (FILE* p = popen(("soxi " + std::string(opt) + " '" + f + "' 2>/dev/null").c_str(), "r")) {
      char b[64];
      while (fgets(b, sizeof b, p)) out += b;
      pclose(p);
    }
    return out;
  };
  EXPECT_EQ(soxi("-r"), "44100\n");
  EXPECT_EQ(soxi("-c"), "1\n");
  EXPECT_EQ(soxi("-b"), "16\n");
  EXPECT_EQ(soxi("-s"), std::to_string(o.size()) + "\n");
  std::filesystem::remove(f);
}

TEST(EnglishPhones, ATableThatCannotBeReadIsReported) {
  struct Probe : VocalTract {
    bool Load(const char* path) { return LoadResource_(phone_table, path); }
  } vt;
  taMsgCapture cap;
  EXPECT_FALSE(vt.Load(":/NoSuchTable.dtbl"));
  EXPECT_TRUE(cap.Contains("is not in this build"));
  const std::string f = (std::filesystem::temp_directory_path() / ("calvetra_bad_" + std::to_string(::getpid()) + ".dtbl")).string();
  { std::ofstream(f) << "DataTable \"x\" { rows = ;;; "; }
  // Drops the first load's messages, so the next Contains can only match the second load.
  cap.Clear();
  EXPECT_FALSE(vt.Load(f.c_str()));
  EXPECT_TRUE(cap.Contains("could not be read"));
  std::filesystem::remove(f);
}

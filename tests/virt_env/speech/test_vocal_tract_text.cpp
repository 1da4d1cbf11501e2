// The vocal tract's phone, pronunciation-string, word and table-cell operations, on small
// tables made here.
#include <gtest/gtest.h>

#include "DataCol.h"
#include "DataTable.h"
#include "VocalTract.h"
#include "taMsgSink.h"

#include <set>
#include <string>
#include <vector>

namespace {

// Follows text on its way to sound: a sentence is split into words, dict_table turns each word
// into a pronunciation string, the string is split into phones, and a phone's row in phone_table
// supplies its controls and timing, rendered as whole control periods. RecordingTract overrides
// the two virtual steps, SynthPhone and Synthesize, to log each call and then pass it on, so the
// tests can check both what was asked for and how long it lasted. MakeTables fills the small
// tables before anything is spoken from them.
struct Said {
  std::string phon;
  bool stress, syllable, reset;
};

// records the phones asked for and the periods rendered
class RecordingTract : public VocalTract {
 public:
  std::vector<Said> said;
  // Both counters and said keep growing over the object's life, so a test clears them before the
  // step it wants to measure.
  int periods = 0, resets = 0;
  bool SynthPhone(const taString& phon, bool stress = false, bool double_stress = false, bool syllable = false,
                  bool reset_first = false) override {
    // The entry is logged before the base class looks the phone up, so a phone missing from the
    // table still appears in said. double_stress is passed on but not logged.
    said.push_back({phon.chars(), stress, syllable, reset_first});
    return VocalTract::SynthPhone(phon, stress, double_stress, syllable, reset_first);
  }
  void Synthesize(bool reset_first = false) override {
    ++periods;
    resets += reset_first;
    VocalTract::Synthesize(reset_first);
  }
};

void AddPhone(DataTable& t, const char* name, float glot_vol, float fric_vol, float dur, float trans) {
  t.AddBlankRow();
  t.SetValAsString(name, "phone", -1);
  // Row -1 is the last row, so this pointer must be taken after AddBlankRow. The cell's 15 values
  // lie one after another from there.
  float* d = static_cast<float_Matrix*>(t.FindColName("phone_data")->AR())->el + t.FindColName("phone_data")->FlatIdx(-1, 0);
  VocalTractCtrl c;
  c.glot_vol = glot_vol;
  c.fric_vol = fric_vol;
  c.radius_4 = 0.7f;
  for (int i = 0; i < 15; ++i) d[i] = c.ParamVal(i);
  t.SetValAsFloat(dur, "duration", -1);
  t.SetValAsFloat(trans, "transition", -1);
}

// The stressed form of a phone is a row of its own, named with a trailing quote and given a longer
// duration.
void MakeTables(VocalTract& vt) {
  DataTable& p = vt.phone_table;
  p.NewCol(taBase::VT_STRING, "phone");
  p.NewColMatrix(taBase::VT_FLOAT, "phone_data", 1, 15);
  p.NewCol(taBase::VT_FLOAT, "duration");
  p.NewCol(taBase::VT_FLOAT, "transition");
  p.NewCol(taBase::VT_FLOAT, "qssa");
  p.NewCol(taBase::VT_FLOAT, "qssb");
  AddPhone(p, "#", 0, 0, 72, 20);
  AddPhone(p, "aa", 60, 0, 100, 30);
  AddPhone(p, "aa'", 60, 0, 150, 30);
  AddPhone(p, "ar", 60, 0, 90, 30);
  AddPhone(p, "ar'", 60, 0, 120, 30);
  AddPhone(p, "s", 0, 24, 10, 5);
  DataTable& d = vt.dict_table;
  d.NewCol(taBase::VT_STRING, "word");
  d.NewCol(taBase::VT_STRING, "phones");
  // In a pronunciation a quote marks stress, a dot ends a syllable, an underscore separates phones
  // and a percent sign starts a tail that is not spoken.
  const char* words[][2] = {{"far", "'ar.ar%a"}, {"ah", "'aa%j"}, {"sa", "s_aa"}};
  for (auto& w : words) {
    d.AddBlankRow();
    d.SetValAsString(w[0], "word", -1);
    d.SetValAsString(w[1], "phones", -1);
  }
}

}  // namespace

TEST(VocalTractText, PhonesAndTheirPeriods) {
  RecordingTract vt;
  MakeTables(vt);
  ASSERT_TRUE(vt.SynthPhone("#", false, false, false, true));
  EXPECT_EQ(vt.periods, 6);   // ceil(92 * 1.5 / 25)
  for (float s : vt.OutputData()) ASSERT_EQ(s, 0.0f);   // the pause is silence
  vt.periods = 0;
  ASSERT_TRUE(vt.SynthPhone("s"));
  EXPECT_EQ(vt.periods, 1);   // 15 ms still renders a period
  vt.periods = 0;
  // The stress flag selects the row "aa'". The plain "aa" would take ceil(130 * 1.5 / 25) = 8
  // periods, so 11 shows which row was used.
  ASSERT_TRUE(vt.SynthPhone("aa", true));
  EXPECT_EQ(vt.periods, 11);   // "aa'": ceil(180 * 1.5 / 25)
  // The glide towards the phone's target has arrived by the time the phone ends.
  EXPECT_NEAR(vt.prv_ctrl.glot_vol, vt.cur_ctrl.glot_vol, 1e-3);
  EXPECT_EQ(vt.cur_ctrl.glot_vol, 60.0f);
  taMsgCapture cap;
  vt.periods = 0;
  EXPECT_FALSE(vt.SynthPhone("zz"));
  EXPECT_EQ(vt.periods, 0);
  EXPECT_TRUE(cap.Contains("phone zz is not in the phone table"));
}

TEST(VocalTractText, PronunciationStringsWordsAndTheEnd) {
  RecordingTract vt;
  MakeTables(vt);
  ASSERT_TRUE(vt.SynthPhones("'ar.ar%a"));
  ASSERT_EQ(vt.said.size(), 2u);
  EXPECT_EQ(vt.said[0].phon, "ar");
  EXPECT_TRUE(vt.said[0].stress);
  // The syllable flag belongs to the phone before the dot, and only the first phone of the string
  // carries the reset.
  EXPECT_TRUE(vt.said[0].syllable);
  EXPECT_TRUE(vt.said[0].reset);
  EXPECT_EQ(vt.said[1].phon, "ar");
  EXPECT_FALSE(vt.said[1].stress || vt.said[1].syllable || vt.said[1].reset);
  // the converter was drained: every tube sample rendered reached the output
  const double tube = (double)vt.periods * vt.ctrl_period();
  EXPECT_NEAR((double)vt.OutputData().size(), (tube + vt.resampler()->pad) * vt.resampler()->ratio, 3.0);
  float_Matrix m;
  ASSERT_TRUE(vt.SoundToMatrix(&m, 0));
  float tail = 0;
  for (int i = m.size - 200; i < m.size - 50; ++i) tail = std::max(tail, std::fabs(m.el[i]));
  EXPECT_GT(tail, 0.01f);   // the last phone's sound is in the buffer

  vt.said.clear();
  EXPECT_TRUE(vt.SynthPhones(""));
  EXPECT_TRUE(vt.said.empty());
  {
    taMsgCapture cap;
    // The empty symbol between the two underscores is skipped without a report, so three phones
    // are asked for: aa, zz and aa. The one failure still makes the whole call return false.
    EXPECT_FALSE(vt.SynthPhones("aa_zz__aa"));   // a missing phone: reported, the others spoken
    EXPECT_EQ(cap.errors(), 1);
  }
  ASSERT_EQ(vt.said.size(), 3u);
  EXPECT_EQ(vt.said[2].phon, "aa");

  vt.said.clear();
  ASSERT_TRUE(vt.SynthWords("far ah", true, false));
  std::vector<std::string> got;
  for (auto& s : vt.said) got.push_back(s.phon + (s.stress ? "'" : ""));
  // The pause phone "#" goes between the words and not after the last one.
  EXPECT_EQ(got, (std::vector<std::string>{"ar'", "ar", "#", "aa'"}));
  vt.said.clear();
  vt.periods = 0;
  taMsgCapture cap;
  // Nothing is rendered although "ah" is in the dictionary: the missing first word stops the
  // sentence.
  EXPECT_FALSE(vt.SynthWords("Far ah", true, false));   // matched exactly as passed
  EXPECT_EQ(vt.periods, 0);
  EXPECT_TRUE(cap.Contains("word Far is not in the dictionary"));
  EXPECT_TRUE(vt.SynthWords("", true, false));
  // what to do instead: a word as a sentence gives it (capitals, punctuation), or none at all
  // (two spaces in a row)
  struct Miss { const char* text; const char* says; } misses[] = {
      {"Far", "is not in the dictionary -- it holds its words in lower case, without punctuation or digits"},
      {"far, ah", "word far, is not in the dictionary -- it holds its words in lower case"},
      {"far  ah", "an empty word is not in the dictionary -- separate the words by single spaces"},
  };
  for (const Miss& m : misses) {
    SCOPED_TRACE(m.text);
    taMsgCapture c2;
    EXPECT_FALSE(vt.SynthWords(m.text, true, false));
    EXPECT_TRUE(c2.Contains(m.says)) << c2.Last();
  }
  taMsgCapture c3;   // a word the dictionary lacks as written gets no advice that does not apply
  EXPECT_FALSE(vt.SynthWord("farx", true, false));
  EXPECT_TRUE(c3.Contains("word farx is not in the dictionary")) << c3.Last();
  EXPECT_FALSE(c3.Contains("lower case")) << c3.Last();
}

TEST(VocalTractText, ControlVectorsFromACellAndMissingTables) {
  RecordingTract vt;
  DataTable t;
  t.NewColMatrix(taBase::VT_FLOAT, "seq", 2, 15, 20);
  t.NewColMatrix(taBase::VT_FLOAT, "one", 1, 15);
  t.NewCol(taBase::VT_FLOAT, "scalar");
  t.AddBlankRow();
  float* seq = static_cast<float_Matrix*>(t.FindColName("seq")->AR())->el;
  // The 15 values of a vector are adjacent, so vector f starts at 15 * f. The last one holds 19 /
  // 19 = 1, which is a glot_vol of 60.
  for (int f = 0; f < 20; ++f) seq[1 + 15 * f] = f / 19.0f;   // glot_vol rising, normalised
  vt.SynthFromDataTable(t, "seq", 0, true, true);
  // One period is rendered per vector, and only the first of the twenty resets.
  EXPECT_EQ(vt.periods, 20);
  EXPECT_EQ(vt.resets, 1);
  EXPECT_FLOAT_EQ(vt.cur_ctrl.glot_vol, 60.0f);
  vt.periods = 0;
  vt.SynthFromDataTable(t, "one", 0, false, false);
  // A cell with one dimension counts as a single vector.
  EXPECT_EQ(vt.periods, 1);
  taMsgCapture cap;
  vt.periods = 0;
  // A scalar column is refused just as a missing one is; each reports one error and renders
  // nothing.
  vt.SynthFromDataTable(t, "scalar", 0);
  vt.SynthFromDataTable(t, "nothing", 0);
  EXPECT_EQ(vt.periods, 0);
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_TRUE(cap.Contains("matrix column not found"));
}

TEST(VocalTractText, TheBuiltInDictionary) {
  VocalTract vt;
  ASSERT_TRUE(vt.LoadEnglishDict());
  EXPECT_GT(vt.dict_table.rows, 100000);
  EXPECT_EQ(vt.dict_table.data_flags & 1, 0);
  // every pronunciation is made of the synthesizer's phone symbols, with syllables, stress
  // and a part-of-speech tail
  const std::set<std::string> symbols = {
      "#", "^",  "a",  "aa", "ah", "an", "ar", "aw", "b",  "bx", "ch", "d",  "dh", "dx", "e",  "ee", "er",
      "f", "g",  "gs", "h",  "hh", "hv", "i",  "in", "j",  "k",  "kx", "l",  "ll", "ls", "m",  "n",  "ng",
      "o", "oh", "on", "ov", "p",  "ph", "px", "q",  "qc", "qk", "qp", "qs", "qt", "qz", "r",  "rr", "s",
      "sh", "t", "th", "tx", "u",  "uh", "un", "uu", "v",  "w",  "x",  "y",  "z",  "zh"};
  ASSERT_EQ(symbols.size(), 65u);
  DataCol* ph = vt.dict_table.FindColName("phones");
  ASSERT_TRUE(ph);
  int bad = 0;
  for (int r = 0; r < vt.dict_table.rows; ++r) {
    std::string s = ph->GetValAsString(r).chars();
    // Without a percent sign find returns npos, and substr then keeps the whole string, as for
    // "boy" below.
    s = s.substr(0, s.find('%'));
    std::string sym;
    // The loop runs one step past the end and supplies a dot there, so the last phone is checked
    // as well. An empty symbol is not in the set and counts as bad.
    for (size_t i = 0; i <= s.size(); ++i) {
      const char c = i < s.size() ? s[i] : '.';
      if (c == '\'') continue;
      if (c == '_' || c == '.') {
        if (!symbols.count(sym)) ++bad;
        sym.clear();
      } else {
        sym += c;
      }
    }
  }
  EXPECT_EQ(bad, 0);
  auto phones = [&](const char* w) {
    // A negative row means the word was not found; it becomes an empty string and is not used as
    // an index.
    const int r = vt.dict_table.FindVal(w, "word");
    return r < 0 ? std::string() : std::string(vt.dict_table.GetValAsString("phones", r).chars());
  };
  EXPECT_EQ(phones("absent"), "'a_b.s_uh_n_t%j");
  // A suffix selects the part of speech: the verb moves the stress to the second syllable, while
  // the plain word reads as the adjective does.
  EXPECT_EQ(phones("absent/v"), "uh_b.'s_e_n_t%v");
  EXPECT_EQ(phones("absent/j"), phones("absent"));
  EXPECT_EQ(phones("boy"), "'b_aw_ee");   // no part of speech in the source
  // the words of a sentence are found (a phone table of the test's own speaks them)
  RecordingTract rt;
  MakeTables(rt);
  // The small dictionary is emptied first. Its "far" began with "ar", so the "f" expected below
  // can only come from the loaded one.
  rt.dict_table.Reset();
  ASSERT_TRUE(rt.LoadEnglishDict());
  taMsgCapture cap;   // the test's phone table lacks "f'"
  rt.SynthWords("far", true, false);
  ASSERT_FALSE(rt.said.empty());
  EXPECT_EQ(rt.said.front().phon, "f");
}

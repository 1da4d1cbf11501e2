// VocalTract: phones, pronunciation strings, words and sentences, and control vectors from
// table cells.
#include "DataCol.h"
#include "DumpFile.h"
#include "VocalTract.h"
#include "taMisc.h"

#include <QFile>

#include <cmath>

namespace {

// the outermost text-driven operation drains the converter when it returns
struct TextScope {
  // Bound to the synthesizer's text_depth_, so nested operations share one counter. SynthWords
  // calling SynthWord, SynthPhones and SynthPhone raises it 1, 2, 3, 4, and only SynthWords sees 1
  // in Outermost().
  int& depth;
  explicit TextScope(int& d) : depth(d) { ++depth; }
  // Runs on each return path, early failures included. A count left raised would keep later
  // operations from seeing depth 1, and they would no longer drain the converter.
  ~TextScope() { --depth; }
  bool Outermost() const { return depth == 1; }
};

}  // namespace

// Without a valid tube and a resampler there is nothing to drain. dirty_ is set after the flush so
// that the samples it releases reach the sound buffer at the next read.
void VocalTract::EndText_() {
  if (!tube_ok_ || !resampler_) return;
  resampler_->flush();
  dirty_ = true;
}

bool VocalTract::LoadResource_(DataTable& table, const char* path) {
  QFile f(QString::fromLatin1(path));
  if (TestError(!f.open(QIODevice::ReadOnly), "LoadResource", "the built-in table", path,
                "is not in this build -- the phone and word operations need it"))
    return false;
  const QByteArray bytes = f.readAll();
  const taString text(bytes.constData(), (int)bytes.size());
  if (TestError(!DumpFile::LoadText(text, &table, path), "LoadResource", "the built-in table", path,
                "could not be read"))
    return false;
  table.data_flags &= ~1;
  return true;
}

bool VocalTract::LoadEnglishPhones() { return LoadResource_(phone_table, ":/VocalTractEnglishPhones.dtbl"); }

bool VocalTract::LoadEnglishDict() { return LoadResource_(dict_table, ":/VocalTractEnglishDict.dtbl"); }

// Returns -1 both for a missing column and for an absent key. The index counts as current while
// the table's address, its row count and the column's position all match those stored; nothing
// else is compared.
int VocalTract::FindKey_(KeyIndex& ix, DataTable& table, const char* col, const taString& key) {
  DataCol* dc = table.FindColName(col);
  if (!dc) return -1;
  // indexed once per load or change of the table's rows, the first row of each key kept
  if (ix.table != &table || ix.rows != table.rows || ix.col != table.FindColNameIdx(col)) {
    ix.first.clear();
    ix.first.reserve((size_t)table.rows);
    // emplace leaves an existing key alone, so a key in rows 4 and 9 is found at row 4.
    for (int r = 0; r < table.rows; ++r) ix.first.emplace(dc->GetValAsString(r).chars(), r);
    ix.table = &table;
    ix.rows = table.rows;
    ix.col = table.FindColNameIdx(col);
  }
  auto it = ix.first.find(key.chars());
  return it == ix.first.end() ? -1 : it->second;
}

bool VocalTract::SynthPhone(const taString& phon, bool stress, bool double_stress, bool syllable, bool reset_first) {
  TextScope scope(text_depth_);
  if (phone_table.rows == 0 && !LoadEnglishPhones()) return false;
  if (phon.empty()) return false;
  // A stressed phone is a row of its own: "a" with stress is looked up as "a'", and there is no
  // fallback to the plain row.
  const taString sym = stress ? phon + "'" : phon;
  const int row = FindKey_(phone_index_, phone_table, "phone", sym);
  if (TestError(row < 0, "SynthPhone", "phone", sym, "is not in the phone table")) return false;
  const float dur = phone_table.GetValAsFloat("duration", row);
  const float trans = phone_table.GetValAsFloat("transition", row);
  // Time is stretched by 1.5 and rounded up to whole periods: duration 60 and transition 40 at 10
  // ms per period give 100 * 1.5 / 10 = 15. The lower bound of 1 makes even a phone of zero length
  // sound for one period.
  const int periods = std::max(1, (int)std::ceil((dur + trans) * 1.5f / synth_dur_msec));
  // Not normalized: the row's values are taken as they stand, without expansion by the parameter
  // ranges. This one target serves all periods, so the first glides to it and the others hold it.
  CtrlFromDataTable(phone_table, "phone_data", row, false);
  // Resets once, ahead of the loop; a reset inside it would drop the periods of this phone already
  // rendered.
  if (reset_first) SynthReset(true);
  for (int i = 0; i < periods; ++i) Synthesize(false);
  if (scope.Outermost()) EndText_();
  return true;
}

// Collects characters until a separator, then speaks them as one phone. "h_'a.b%" speaks "h", then
// "a'" (stressed), then "b".
bool VocalTract::SynthPhones(const taString& phones, bool reset_first, bool play) {
  TextScope scope(text_depth_);
  taString pending;
  bool stress = false, dstress = false, first = true, all = true;
  auto speak = [&](bool syllable) {
    // two separators in a row leave nothing to say
    if (!pending.empty()) all &= SynthPhone(pending, stress, dstress, syllable, reset_first && first);
    pending = taString();
    stress = dstress = false;
    first = false;
  };
  const std::string s = phones.chars();
  for (char ch : s) {
    // The mark is only read when the phone is spoken, so "'a" and "a'" both look up "a'". It is
    // cleared after each separator and never carries over to the next phone.
    if (ch == '\'') stress = true;
    else if (ch == '"') dstress = true;
    else if (ch == '_') speak(false);
    else if (ch == '.') speak(true);
    else if (ch == '%') {
      speak(false);
      pending = taString();
      break;
    } else {
      pending = pending + taString(ch);
    }
  }
  // Speaks the last phone of a string that has no closing "%". After a "%" pending is already
  // empty, so nothing is said twice.
  if (!pending.empty()) speak(false);
  if (scope.Outermost()) EndText_();
  if (play) PlaySound("");
  return all;
}

// A word that is not found returns before SynthPhones, where the reset would happen, so the sound
// so far is kept even with reset_first.
bool VocalTract::SynthWord(const taString& word, bool reset_first, bool play) {
  TextScope scope(text_depth_);
  if (dict_table.rows == 0 && !LoadEnglishDict()) return false;
  const int row = FindKey_(dict_index_, dict_table, "word", word);
  if (row < 0) {
    // words are matched as written: say so when the word is not written as the keys are
    // (lower-case letters, "'", "-", and "/" before a homograph's part of speech)
    bool as_keys = true;
    for (const char c : std::string(word.chars()))
      as_keys = as_keys && ((c >= 'a' && c <= 'z') || c == '\'' || c == '-' || c == '/');
    if (word.empty())
      TestError(true, "SynthWord", "an empty word is not in the dictionary -- separate the words by single spaces");
    else if (!as_keys)
      TestError(true, "SynthWord", "word", word,
                "is not in the dictionary -- it holds its words in lower case, without punctuation or digits");
    else
      TestError(true, "SynthWord", "word", word, "is not in the dictionary");
    return false;
  }
  // play is passed as false because the sound may only start after the drain below, which the
  // inner call leaves to the outermost one.
  const bool ok = SynthPhones(dict_table.GetValAsString("phones", row), reset_first, false);
  if (scope.Outermost()) EndText_();
  if (play) PlaySound("");
  return ok;
}

bool VocalTract::SynthWords(const taString& words, bool reset_first, bool play) {
  TextScope scope(text_depth_);
  bool ok = true;
  const std::string text = words.chars();
  if (!text.empty()) {
    // Splits at each single space. Two spaces in a row, or one at the end, give an empty word,
    // which SynthWord reports and which ends the loop.
    size_t st = 0;
    for (int i = 0;; ++i) {
      const size_t sp = text.find(' ', st);
      const taString w(text.substr(st, sp == std::string::npos ? std::string::npos : sp - st));
      ok = SynthWord(w, reset_first && i == 0, false);
      // Stops at the first word that fails, also when only one of its phones is missing; what was
      // spoken before it stays in the sound.
      if (!ok || sp == std::string::npos) break;
      // Spoken between words but not after the last. It appends without a reset, and its result
      // does not affect ok.
      SynthPhone("#");
      st = sp + 1;
    }
  }
  if (scope.Outermost()) EndText_();
  if (play) PlaySound("");
  return ok;
}

void VocalTract::SynthFromDataTable(const DataTable& table, const Variant& col, int row, bool normalized,
                                    bool reset_first) {
  TextScope scope(text_depth_);
  DataCol* dc = table.GetColData(col, true);
  taMatrixPtr cell = (dc && dc->is_matrix && dc->valtype == VT_FLOAT) ? dc->GetValAsMatrix(row) : taMatrixPtr();
  float_Matrix* mat = cell.as<float_Matrix>();
  // Checked before any control is set, so a wrong column type or a missing cell leaves controls
  // and sound unchanged.
  if (TestError(!mat, "SynthFromDataTable", "matrix column not found")) return;
  // A 15 x 40 cell renders 40 periods, one per frame, with a reset before the first at most. Any
  // other shape is handed over whole as the controls of a single period.
  if (mat->dims() == 2 && mat->dim(0) == VocalTractCtrl::N_PARAMS) {
    for (int i = 0; i < mat->dim(1); ++i) {
      taMatrixPtr fr = mat->GetFrameSlice(i);
      if (float_Matrix* f = fr.as<float_Matrix>()) CtrlFromMatrix(*f, normalized);
      Synthesize(reset_first && i == 0);
    }
  } else {
    cur_ctrl.SetFromDataTable(table, col, row, normalized);
    Synthesize(reset_first);
  }
  if (scope.Outermost()) EndText_();
}

void VocalTract::SynthFromDataTable_script(DataTable* table, const Variant& col, int row, bool normalized,
                                           bool reset_first) {
  if (TestError(!table, "SynthFromDataTable", "matrix column not found")) return;
  SynthFromDataTable(*table, col, row, normalized, reset_first);
}

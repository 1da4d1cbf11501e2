// make_english_dict: converts the CMU pronouncing dictionary as Festival ships it
// (festlex-cmu's cmudict-0.4.out: entries ("word" pos (((phones) stress) ...)) with syllables
// and primary stress) into the vocal tract's "EnglishDict" table, saved in the project dump
// format for the library's resource ":/VocalTractEnglishDict.dtbl".
//
//   make_english_dict CMUDICT OUT.dtbl NOTICE_IN NOTICE_OUT
//
// Keys: the word as written in the source (lower case); a word with several entries (a
// homograph) is also keyed "word/pos" for each of them, and the plain word keeps the first.
// Pronunciations: the synthesizer's phone symbols joined by "_" within a syllable, syllables
// separated by ".", "'" before a stressed syllable (the source marks no secondary stress),
// then "%" and the part of speech when the source gives one. The source's notice goes
// along, marked as converted, as its licence asks.

#include "DataTable.h"
#include "DumpFile.h"
#include "taMisc.h"

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Festival's phone names onto the synthesizer's symbols. Diphthongs become two symbols of
// the same syllable, the start and the end of their glide.
//   source  as in     symbols
const std::map<std::string, std::string> kPhones = {
    {"aa", "aa"},     // father, cot
    {"ae", "a"},      // cat
    {"ah", "ah"},     // cut (stressed)
    {"ao", "aw"},     // caught
    {"aw", "aa_uu"},  // how: open start, close back end
    {"ax", "uh"},     // about: the unstressed central vowel
    {"ay", "aa_ee"},  // bite: open start, close front end
    {"eh", "e"},      // bet
    {"er", "er"},     // bird
    {"ey", "e_ee"},   // bait: mid front start, close front end
    {"ih", "i"},      // bit
    {"iy", "ee"},     // beat
    {"ow", "o_uu"},   // boat: mid back start, close back end
    {"oy", "aw_ee"},  // boy: open-mid back start, close front end
    {"uh", "u"},      // book
    {"uw", "uu"},     // boot
    {"b", "b"},   {"ch", "ch"}, {"d", "d"},   {"dh", "dh"}, {"f", "f"},   {"g", "g"},
    {"hh", "h"},  {"jh", "j"},  {"k", "k"},   {"l", "l"},   {"m", "m"},   {"n", "n"},
    {"ng", "ng"}, {"p", "p"},   {"r", "r"},   {"s", "s"},   {"sh", "sh"}, {"t", "t"},
    {"th", "th"}, {"v", "v"},   {"w", "w"},   {"y", "y"},   {"z", "z"},   {"zh", "zh"},
};

struct Entry {
  std::string word, pos, phones;
};

// one source line, or false with the reason
bool ParseLine(const std::string& line, Entry& e, std::string& why) {
  size_t i = line.find('"');
  if (line.empty() || line[0] != '(' || i == std::string::npos) {
    why = "not an entry";
    return false;
  }
  size_t j = i + 1;
  std::string word;
  for (; j < line.size() && line[j] != '"'; ++j) {
    if (line[j] == '\\' && j + 1 < line.size()) ++j;
    word += line[j];
  }
  if (j >= line.size()) {
    why = "unterminated word";
    return false;
  }
  std::istringstream rest(line.substr(j + 1));
  std::string pos;
  rest >> pos;
  std::string tail;
  std::getline(rest, tail);
  // syllables: ((ph ph ...) stress)
  std::vector<std::string> syls;
  size_t k = 0;
  while ((k = tail.find("((", k)) != std::string::npos) {
    size_t start = k;
    while (start < tail.size() && tail[start] == '(') ++start;   // the list's own "(" too
    const size_t close = tail.find(')', start);
    if (close == std::string::npos) break;
    std::istringstream ph(tail.substr(start, close - start));
    std::string p, syl;
    while (ph >> p) {
      auto it = kPhones.find(p);
      if (it == kPhones.end()) {
        why = "unknown phone " + p;
        return false;
      }
      syl += (syl.empty() ? "" : "_") + it->second;
    }
    size_t d = close + 1;
    while (d < tail.size() && tail[d] == ' ') ++d;
    const bool stressed = d < tail.size() && tail[d] == '1';
    syls.push_back((stressed ? "'" : "") + syl);
    k = close + 1;
  }
  if (syls.empty() || word.empty()) {
    why = "no syllables";
    return false;
  }
  e.word = word;
  e.pos = pos == "nil" ? std::string() : pos;
  e.phones.clear();
  for (size_t s = 0; s < syls.size(); ++s) e.phones += (s ? "." : "") + syls[s];
  if (!e.pos.empty()) e.phones += "%" + e.pos;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: make_english_dict CMUDICT OUT.dtbl NOTICE_IN NOTICE_OUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "make_english_dict: cannot read " << argv[1] << " (Debian package festlex-cmu)\n";
    return 1;
  }
  std::vector<Entry> entries;
  std::map<std::string, int> count;
  std::string line, why;
  int skipped = 0;
  while (std::getline(in, line)) {
    Entry e;
    if (!ParseLine(line, e, why)) {
      if (line.size() > 1 && line[0] == '(') {
        std::cerr << "make_english_dict: skipped (" << why << "): " << line << "\n";
        ++skipped;
      }
      continue;
    }
    ++count[e.word];
    entries.push_back(e);
  }
  DataTable dt;
  dt.name = "EnglishDict";
  dt.NewCol(taBase::VT_STRING, "word");
  dt.NewCol(taBase::VT_STRING, "phones");
  std::set<std::string> keys;
  auto add = [&](const std::string& key, const std::string& phones) {
    if (!keys.insert(key).second) return;
    dt.AddBlankRow();
    dt.SetValAsString(key.c_str(), 0, -1);
    dt.SetValAsString(phones.c_str(), 1, -1);
  };
  for (const Entry& e : entries) {
    add(e.word, e.phones);   // the plain word keeps the first entry
    if (count[e.word] > 1 && !e.pos.empty()) add(e.word + "/" + e.pos, e.phones);
  }
  dt.data_flags |= DataTable::SAVE_ROWS;
  {
    std::ofstream os(argv[2], std::ios::binary);
    if (!os || !DumpFile::Save(os, &dt)) {
      std::cerr << "make_english_dict: cannot write " << argv[2] << "\n";
      return 1;
    }
  }
  std::ifstream nin(argv[3]);
  std::ofstream nout(argv[4]);
  nout << "The pronouncing dictionary of the speech synthesizer (VocalTractEnglishDict.dtbl) is\n"
          "converted from the CMU dictionary as packaged for Festival (festlex-cmu, cmudict-0.4):\n"
          "MODIFIED -- its phones were mapped onto the synthesizer's phone symbols and its entries\n"
          "rewritten as pronunciation strings by tools/speech/make_english_dict.cpp.\n"
          "The notice of the source follows.\n\n"
       << nin.rdbuf();
  std::cout << "make_english_dict: " << dt.rows << " keys from " << entries.size() << " entries";
  if (skipped) std::cout << " (" << skipped << " lines skipped)";
  std::cout << "\n";
  return 0;
}

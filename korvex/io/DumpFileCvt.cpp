/*
 * Rewrites the text of a dump file through tables of replacement pairs before it is parsed.
 * ConvertOlder offers one text to the list's converters in turn; Apply cuts it into quoted and
 * unquoted runs, changes the unquoted ones and joins them again. The text is changed in place, so
 * a later converter works on what earlier ones left, and the order of tables and of pairs affects
 * the result.
 */
#include "DumpFileCvt.h"
#include "DumpFileCvtList.h"
#include "taMisc.h"

#include <string>
#include <vector>

TA_TYPE_REG(DumpFileCvt, taNBase, "replacement pairs applied to dump files of older versions", "NO_INSTANCE") {
  reg.Member(&DumpFileCvt::proj_type_base, "proj_type_base", "", "the family (kind of project) the table serves");
  reg.Member(&DumpFileCvt::key_srch_str, "key_srch_str", "", "the table applies to files whose text contains this");
  reg.Member(&DumpFileCvt::whole_names, "whole_names", "", "pairs replace whole names only, not every occurrence");
}

TA_TYPE_REG(DumpFileCvtList, taList_impl, "the registered dump file converters", "NO_INSTANCE") {}

namespace {
// a run of the text: inside a double-quoted string literal (with its quotes) or outside
struct Seg {
  bool quoted;
  std::string text;
};

// The runs joined in order give back the input exactly, which Apply relies on to rebuild the text.
std::vector<Seg> SplitQuoted(const std::string& s) {
  std::vector<Seg> segs;
  size_t i = 0;
  while (i < s.size()) {
    size_t q = s.find('"', i);
    if (q == std::string::npos) q = s.size();
    if (q > i) segs.push_back({false, s.substr(i, q - i)});
    if (q >= s.size()) break;
    // A backslash steps over two characters, so an escaped quote does not close the literal:
    // "a\"b" ends at its third quote mark.
    size_t e = q + 1;
    while (e < s.size() && s[e] != '"') e += (s[e] == '\\' && e + 1 < s.size()) ? 2 : 1;
    if (e < s.size()) ++e;   // an unterminated literal runs to the end
    segs.push_back({true, s.substr(q, e - q)});
    i = e;
  }
  return segs;
}

// pat must not be empty, or find would match everywhere and the loop would not end; Apply drops
// pairs with an empty name for this reason.
int ReplaceAll(std::string& s, const std::string& pat, const std::string& rep) {
  int n = 0;
  // The search resumes behind the inserted text, so a replacement holding its own pattern is not
  // matched again: "Net" to "XNet" turns "Net Net" into "XNet XNet" and returns 2.
  for (size_t p = s.find(pat); p != std::string::npos; p = s.find(pat, p + rep.size())) {
    s.replace(p, pat.size(), rep);
    ++n;
  }
  return n;
}
inline bool NameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// the pairs over one name, in order; returns the number of pairs that changed it
int ConvertName(std::string& nm, const std::vector<std::pair<std::string, std::string>>& prs) {
  int n = 0;
  for (size_t i = 0; i < prs.size(); ++i) {
    const std::string& f = prs[i].first;
    const std::string& r = prs[i].second;
    if (nm == f) {
      nm = r;
      ++n;
    } else if (f[0] == '_' && nm.size() > f.size() && nm.compare(nm.size() - f.size(), f.size(), f) == 0) {
      // With "_MGroup" to "_Group", "Unit_MGroup" keeps its first 11 - 7 = 4 characters and
      // becomes "Unit_Group".
      nm = nm.substr(0, nm.size() - f.size()) + r;
      ++n;
    } else if (nm.find(f) != std::string::npos) {
      std::string cand = nm;
      ReplaceAll(cand, f, r);
      // Only pairs after i count, as they are still to run. With "Projection" to "Prjn" and then
      // "V3XPrjn" to "XPrjn", "V3XProjection" passes through "V3XPrjn" and ends as "XPrjn";
      // without the second pair it stays unchanged.
      for (size_t j = i + 1; j < prs.size(); ++j) {
        if (cand == prs[j].first) {
          nm = cand;
          ++n;
          break;
        }
      }
    }
  }
  return n;
}

int ReplaceNames(std::string& s, const std::vector<std::pair<std::string, std::string>>& prs) {
  std::string out;
  out.reserve(s.size() + 64);
  int n = 0;
  size_t i = 0;
  while (i < s.size()) {
    if (!NameChar(s[i])) {
      out += s[i++];
      continue;
    }
    size_t e = i;
    while (e < s.size() && NameChar(s[e])) ++e;
    std::string nm = s.substr(i, e - i);
    n += ConvertName(nm, prs);
    out += nm;
    i = e;
  }
  s = out;
  return n;
}
}  // namespace

// Only the text outside string literals is replaced: type, member and enum names change,
// while what users wrote -- object names, descriptions, scripts, paths, all quoted -- stays.
int DumpFileCvt::Apply(taString& text) const {
  std::vector<Seg> segs = SplitQuoted(text.chars());
  int n = 0;
  if (whole_names) {
    std::vector<std::pair<std::string, std::string>> prs;
    for (int i = 0; i < repl_strs.size; ++i) {
      const NameVar& nv = repl_strs.FastEl(i);
      if (!nv.name.empty()) prs.push_back({nv.name.chars(), nv.value.toString().chars()});
    }
    for (Seg& sg : segs)
      if (!sg.quoted) n += ReplaceNames(sg.text, prs);
  }
  for (int i = 0; i < repl_strs.size && !whole_names; ++i) {
    const NameVar& nv = repl_strs.FastEl(i);
    if (nv.name.empty()) continue;
    const std::string pat = nv.name.chars();
    const std::string rep = nv.value.toString().chars();
    for (Seg& sg : segs)
      if (!sg.quoted) n += ReplaceAll(sg.text, pat, rep);
  }
  std::string out;
  out.reserve(text.length() + 64);
  for (const Seg& sg : segs) out += sg.text;
  text = taString(out.c_str());
  return n;
}

int DumpFileCvtList::ConvertOlder(taString& text) const {
  int n = 0;
  for (int i = 0; i < size; ++i) {
    DumpFileCvt* c = FastEl(i);
    // The key is looked for in the text as earlier converters left it, quoted strings included;
    // the file's version is not checked here.
    if (c->AppliesTo(text)) n += c->Apply(text);
  }
  return n;
}

// The first match in list order wins; nullptr when no converter has the family.
DumpFileCvt* DumpFileCvtList::FindFamily(const taString& family) const {
  for (int i = 0; i < size; ++i) if (FastEl(i)->proj_type_base == family) return FastEl(i);
  return nullptr;
}

DumpFileCvtList& taMisc::file_converters() {
  // Built on the first call, so code registering converters during static initialization finds the
  // list ready.
  static DumpFileCvtList* list = [] {
    auto* l = new DumpFileCvtList;
    taBase::Ref(l);   // lives for the program
    return l;
  }();
  return *list;
}

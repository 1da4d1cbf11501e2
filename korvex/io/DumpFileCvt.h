#pragma once
// DumpFileCvt: a conversion table for dump files written by older versions. A converter
// belongs to a family (proj_type_base, the kind of project it serves, used to find and
// replace a family's table) and applies to a file whose text contains its key
// (key_srch_str). Its replacement pairs (name = text to find, value = text to put instead)
// run in order over the text outside its quoted strings, every occurrence, before the file
// is parsed: type and member names are converted, the names and texts users wrote are not.
//
// With whole_names set, a pair replaces whole names only (runs of letters, digits and '_'):
// a name equal to its text; a name ending in it when the text starts with '_' (a suffix such
// as "_MGroup"); or a name containing it when the result is the text of a later pair, which
// then carries the conversion on ("Projection" -> "V3XProjection" -> "XPrjn"). Names of the
// new generation that merely contain a text ("XNetwork" and "Network") are left alone.
//
// A file counts as older, and is converted, when it has no version line of this system's
// dump format or its line names a version below the running one (taMisc::version).

#include "taNBase.h"
#include "NameVar_PArray.h"

class DumpFileCvt : public taNBase {
 public:
  taString proj_type_base;    // family: the kind of project the table is for
  taString key_srch_str;      // the table applies to files whose text contains this
  NameVar_PArray repl_strs;   // ordered replacement pairs
  bool whole_names = false;   // replace whole names only (see above), not every occurrence

  DumpFileCvt(const taString& family, const taString& key) : DumpFileCvt() {
    proj_type_base = family;
    key_srch_str = key;
    name = family + "_" + key;
  }
  bool AppliesTo(const taString& text) const { return !key_srch_str.empty() && text.contains(key_srch_str); }
  // applies the pairs to text; returns the number of replacements made
  int Apply(taString& text) const;

  TA_BASEFUNS(DumpFileCvt, taNBase);
 public:
  void Copy_(const DumpFileCvt& cp) {
    proj_type_base = cp.proj_type_base;
    key_srch_str = cp.key_srch_str;
    repl_strs = cp.repl_strs;
    whole_names = cp.whole_names;
  }
 private:
  void Initialize() {}
  void Destroy() {}
};

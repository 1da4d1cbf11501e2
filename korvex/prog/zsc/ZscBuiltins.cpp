#include "ZscBuiltins.h"
#include "taBase.h"
#include "taMisc.h"
#include "taiMiscCore.h"
#include "TypeDef.h"

#include <algorithm>
#include <cctype>

#include <new>

namespace {

taString Arg(std::vector<Variant>& a, size_t i) { return i < a.size() ? a[i].toString() : taString(); }
int IntArg(std::vector<Variant>& a, size_t i, int def) { return i < a.size() ? a[i].toInt() : def; }

// the pieces of a report, as many as the script gave
#define ZSC_PIECES(a) Arg(a, 0), Arg(a, 1), Arg(a, 2), Arg(a, 3), Arg(a, 4), Arg(a, 5), Arg(a, 6), Arg(a, 7), Arg(a, 8)

const ZscBuiltinFun kStatics[] = {
  {"taMisc", "Info", 1, 9, false, [](std::vector<Variant>& a) { taMisc::Info(ZSC_PIECES(a)); return Variant(); }},
  {"taMisc", "Warning", 1, 9, false, [](std::vector<Variant>& a) { taMisc::Warning(ZSC_PIECES(a)); return Variant(); }},
  {"taMisc", "Error", 1, 9, false, [](std::vector<Variant>& a) { taMisc::Error(ZSC_PIECES(a)); return Variant(); }},
  {"taMisc", "Choice", 1, 10, false, [](std::vector<Variant>& a) {
     return Variant(taMisc::Choice(Arg(a, 0), Arg(a, 1), Arg(a, 2), Arg(a, 3), Arg(a, 4), Arg(a, 5),
                                   Arg(a, 6), Arg(a, 7), Arg(a, 8), Arg(a, 9)));
   }},
  {"taMisc", "Confirm", 1, 1, false, [](std::vector<Variant>& a) { return Variant(taMisc::Confirm(Arg(a, 0))); }},
  {"taMisc", "ConsoleOutput", 1, 1, false, [](std::vector<Variant>& a) { taMisc::ConsoleOutput(Arg(a, 0)); return Variant(); }},
  {"taiMiscCore", "Quit", 0, 0, false, [](std::vector<Variant>&) {
     taiMiscCore::Quit(taiMiscCore::CO_NO_PROMPT);
     return Variant();
   }},
  {"taMisc", "ProcessEvents", 0, 0, false, [](std::vector<Variant>&) { taMisc::ProcessEvents(); return Variant(); }},
  {"taMisc", "StringCVar", 1, 1, false, [](std::vector<Variant>& a) { return Variant(taMisc::StringCVar(Arg(a, 0))); }},
  {"taMisc", "LeadingZeros", 2, 2, false, [](std::vector<Variant>& a) {
     return Variant(taMisc::LeadingZeros(IntArg(a, 0, 0), IntArg(a, 1, 0)));
   }},
  {"taMisc", "gui_active", 0, 0, true, [](std::vector<Variant>&) { return Variant(taMisc::gui_active); }},
  {"taMisc", "interactive", 0, 0, true, [](std::vector<Variant>&) { return Variant(taMisc::interactive); }},
  {"taMisc", "dmem_nprocs", 0, 0, true, [](std::vector<Variant>&) { return Variant(taMisc::dmem_nprocs); }},
  {"taMisc", "dmem_proc", 0, 0, true, [](std::vector<Variant>&) { return Variant(taMisc::dmem_proc); }},
  {"taMisc", "app_name", 0, 0, true, [](std::vector<Variant>&) { return Variant(taMisc::app_name); }},
  {"taMisc", "version", 0, 0, true, [](std::vector<Variant>&) { return Variant(taMisc::version); }},
};

// positions and counts are ints in scripts; a text argument is a String
const ZscStringMethod kStringMethods[] = {
  {"length", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.length()); }},
  {"empty", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.empty()); }},
  {"nonempty", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.nonempty()); }},
  {"contains", 1, 2, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.contains(Arg(a, 0), IntArg(a, 1, 0))); }},
  {"index", 1, 2, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.index(Arg(a, 0), IntArg(a, 1, 0))); }},
  {"freq", 1, 1, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.freq(Arg(a, 0))); }},
  {"startsWith", 1, 1, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.startsWith(Arg(a, 0))); }},
  {"endsWith", 1, 1, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.endsWith(Arg(a, 0))); }},
  // before/after/from with a number cut at a position, with text at an occurrence
  {"before", 1, 2, false, [](taString& s, std::vector<Variant>& a) {
     if (a[0].isNumericStrict()) return Variant(s.before(a[0].toInt()));
     return Variant(s.before(Arg(a, 0), IntArg(a, 1, 0)));
   }},
  {"after", 1, 2, false, [](taString& s, std::vector<Variant>& a) {
     if (a[0].isNumericStrict()) return Variant(s.after(a[0].toInt()));
     return Variant(s.after(Arg(a, 0), IntArg(a, 1, 0)));
   }},
  {"from", 1, 2, false, [](taString& s, std::vector<Variant>& a) {
     if (a[0].isNumericStrict()) return Variant(s.from(a[0].toInt()));
     return Variant(s.from(Arg(a, 0), IntArg(a, 1, 0)));
   }},
  {"through", 1, 2, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.through(Arg(a, 0), IntArg(a, 1, 0))); }},
  {"between", 2, 2, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.between(Arg(a, 0), Arg(a, 1))); }},
  {"at", 2, 2, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.at(IntArg(a, 0, 0), IntArg(a, 1, 0))); }},
  {"left", 1, 1, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.left(IntArg(a, 0, 0))); }},
  {"right", 1, 1, false, [](taString& s, std::vector<Variant>& a) { return Variant(s.right(IntArg(a, 0, 0))); }},
  {"elem", 1, 1, false, [](taString& s, std::vector<Variant>& a) { return Variant(taString(s.elem(IntArg(a, 0, 0)))); }},
  {"trim", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.trim()); }},
  {"triml", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.triml()); }},
  {"trimr", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.trimr()); }},
  {"upcase", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.upcase()); }},
  {"downcase", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.downcase()); }},
  {"capitalize", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.capitalize()); }},
  {"reverse", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.reverse()); }},
  {"repeat", 1, 1, false, [](taString& s, std::vector<Variant>& a) {
     const int n = IntArg(a, 0, 0);
     if (!taMisc::FitsInMemory((double)s.length() * (double)n)) throw std::bad_alloc();   // reported by the run
     return Variant(s.repeat(n));
   }},
  {"quoted", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.quoted()); }},
  {"toInt", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.toInt()); }},
  {"toFloat", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.toFloat()); }},
  {"toDouble", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.toDouble()); }},
  {"toBool", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.toBool()); }},
  {"isInt", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.isInt()); }},
  {"isFloat", 0, 0, false, [](taString& s, std::vector<Variant>&) { return Variant(s.isFloat()); }},
  // editing: the string itself changes, and the call gives the new text
  {"gsub", 2, 2, true, [](taString& s, std::vector<Variant>& a) { s.gsub(Arg(a, 0), Arg(a, 1)); return Variant(s); }},
  {"repl", 2, 2, true, [](taString& s, std::vector<Variant>& a) { s.repl(Arg(a, 0), Arg(a, 1)); return Variant(s); }},
  {"cat", 1, 1, true, [](taString& s, std::vector<Variant>& a) { s.cat(Arg(a, 0)); return Variant(s); }},
  {"prepend", 1, 1, true, [](taString& s, std::vector<Variant>& a) { s.prepend(Arg(a, 0)); return Variant(s); }},
  {"insert", 2, 2, true, [](taString& s, std::vector<Variant>& a) { s.insert(Arg(a, 0), IntArg(a, 1, 0)); return Variant(s); }},
  {"truncate", 1, 1, true, [](taString& s, std::vector<Variant>& a) { s.truncate(IntArg(a, 0, 0)); return Variant(s); }},
  {"del", 1, 2, true, [](taString& s, std::vector<Variant>& a) {
     if (a[0].isNumericStrict()) s.del(a[0].toInt(), IntArg(a, 1, 1));
     else s.del(Arg(a, 0), IntArg(a, 1, 0));
     return Variant(s);
   }},
};

const ZscObjMethod kObjMethods[] = {
  {"UpdateAfterEdit", 0, 0, [](taBase* o, std::vector<Variant>&) { o->UpdateAfterEdit(); return Variant(); }},
  {"UpdateAfterEdit_NoGui", 0, 0, [](taBase* o, std::vector<Variant>&) { o->UpdateAfterEdit_NoGui(); return Variant(); }},
  {"SigEmitUpdated", 0, 0, [](taBase* o, std::vector<Variant>&) { o->SigEmitUpdated(); return Variant(); }},
  {"GetName", 0, 0, [](taBase* o, std::vector<Variant>&) { return Variant(o->GetName()); }},
  {"GetDisplayName", 0, 0, [](taBase* o, std::vector<Variant>&) { return Variant(o->GetDisplayName()); }},
  {"GetDesc", 0, 0, [](taBase* o, std::vector<Variant>&) { return Variant(o->GetDesc()); }},
  {"GetPath", 0, 0, [](taBase* o, std::vector<Variant>&) { return Variant(o->GetPath()); }},
  {"GetTypeName", 0, 0, [](taBase* o, std::vector<Variant>&) { return Variant(o->GetTypeDef()->name); }},
  {"GetOwner", 0, 0, [](taBase* o, std::vector<Variant>&) { return Variant(o->GetOwner()); }},
  {"GetIndex", 0, 0, [](taBase* o, std::vector<Variant>&) { return Variant(o->GetIndex()); }},
  {"InheritsFromName", 1, 1, [](taBase* o, std::vector<Variant>& a) { return Variant(o->InheritsFromName(Arg(a, 0))); }},
  {"CheckConfig", 0, 1, [](taBase* o, std::vector<Variant>& a) {
     return Variant(o->CheckConfig(a.empty() ? false : a[0].toBool()));
   }},
  {"GetValStr", 0, 0, [](taBase* o, std::vector<Variant>&) { return Variant(o->GetValStr()); }},
  {"GetMemberStrVal", 1, 1, [](taBase* o, std::vector<Variant>& a) { return Variant(o->GetMemberStrVal(Arg(a, 0))); }},
  {"SetMemberStr", 2, 2, [](taBase* o, std::vector<Variant>& a) { return Variant(o->SetMemberStr(Arg(a, 0), Arg(a, 1))); }},
  {"GetUserData", 1, 1, [](taBase* o, std::vector<Variant>& a) { return o->GetUserData(Arg(a, 0)); }},
  {"SetUserData", 2, 2, [](taBase* o, std::vector<Variant>& a) { o->SetUserData(Arg(a, 0), a[1]); return Variant(); }},
  {"HasUserData", 1, 1, [](taBase* o, std::vector<Variant>& a) { return Variant(o->HasUserData(Arg(a, 0))); }},
};

}  // namespace

bool ZscBuiltins::IsBuiltinClass(const taString& cls) { return cls == "taMisc" || cls == "taiMiscCore"; }

const ZscBuiltinFun* ZscBuiltins::FindStatic(const taString& cls, const taString& nm) {
  for (const ZscBuiltinFun& f : kStatics)
    if (cls == f.cls && nm == f.name) return &f;
  return nullptr;
}

int ZscBuiltins::FindStringMethod(const taString& nm) {
  for (size_t i = 0; i < std::size(kStringMethods); ++i)
    if (nm == kStringMethods[i].name) return (int)i;
  return -1;
}
const ZscStringMethod& ZscBuiltins::StringMethod(int i) { return kStringMethods[i]; }

int ZscBuiltins::FindObjMethod(const taString& nm) {
  for (size_t i = 0; i < std::size(kObjMethods); ++i)
    if (nm == kObjMethods[i].name) return (int)i;
  return -1;
}
const ZscObjMethod& ZscBuiltins::ObjMethod(int i) { return kObjMethods[i]; }

taString ZscBuiltins::ArgCountText(int min_args, int max_args) {
  taString r = "takes " + taString(min_args);
  if (max_args != min_args) r += " to " + taString(max_args);
  r += (max_args == 1 && min_args == 1) ? " argument" : " arguments";
  return r;
}

namespace {
// edit distance, letters compared without case (a typo often gets the case wrong too), two
// neighbouring letters swapped counting as one edit ("hdi" for "hid")
int EditDistance(const taString& a, const taString& b) {
  const std::string& s = a.str();
  const std::string& t = b.str();
  const size_t n = s.size(), m = t.size();
  std::vector<int> d((n + 1) * (m + 1));
  auto at = [&](size_t i, size_t j) -> int& { return d[i * (m + 1) + j]; };
  auto eq = [&](size_t i, size_t j) { return std::tolower((unsigned char)s[i]) == std::tolower((unsigned char)t[j]); };
  for (size_t i = 0; i <= n; ++i) at(i, 0) = (int)i;
  for (size_t j = 0; j <= m; ++j) at(0, j) = (int)j;
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= m; ++j) {
      int v = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (eq(i - 1, j - 1) ? 0 : 1)});
      if (i > 1 && j > 1 && eq(i - 1, j - 2) && eq(i - 2, j - 1)) v = std::min(v, at(i - 2, j - 2) + 1);
      at(i, j) = v;
    }
  return at(n, m);
}
}  // namespace

taString ZscBuiltins::DidYouMean(const TypeDef* td, const taString& name, bool methods) {
  if (!td) return taString();
  std::vector<taString> names;
  if (methods) {
    for (const MethodDef* m : td->methods()) names.push_back(m->name);
  } else {
    for (const MemberDef* m : td->members()) names.push_back(m->name);
  }
  return DidYouMean(names, name);
}

taString ZscBuiltins::DidYouMean(const std::vector<taString>& names, const taString& name) {
  if (name.empty()) return taString();
  // a third of the name may be wrong, at least one letter and at most three
  const int limit = std::clamp(name.length() / 3, 1, 3);
  int best = limit + 1;
  std::vector<taString> found;
  for (const taString& nm : names) {
    if (nm == name) continue;
    int d = EditDistance(name, nm);
    if (d > best || d >= name.length()) continue;   // not for a name that is all typo
    if (d < best) { best = d; found.clear(); }
    bool dup = false;
    for (const taString& f : found) dup = dup || f == nm;
    if (!dup) found.push_back(nm);
  }
  if (found.empty()) return taString();
  taString r = " (did you mean ";
  const size_t k = std::min<size_t>(found.size(), 3);
  for (size_t i = 0; i < k; ++i) {
    if (i > 0) r += i + 1 == k ? " or " : ", ";
    r += found[i];
  }
  return r + "?)";
}

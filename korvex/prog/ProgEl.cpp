/*
 * Gives program elements their shared machinery: writing script text, finding or making variables,
 * checking references and taking typed calls apart. Generation runs down a list in order, and an
 * enabled element writes its opening, body and closing parts through the same Program. Typed calls
 * go the other way: SplitCallCode yields result name, callee and arguments, the element picks its
 * method and sizes its argument list, and then SetCallFromCode fills that list. Variables belong
 * to the program, not to the element, so lookups give null while the element is outside one.
 */
#include "ProgEl.h"
#include "ProgArg_List.h"
#include "ProgEl_List.h"
#include "Program.h"
#include "TypeDef.h"
#include "taMisc.h"

#include <algorithm>

Program* ProgEl::program() const { return GetMyOwner<Program>(); }

void ProgEl::GenZsc(Program* prog) {
  // OFF is tested once, ahead of all three parts, so an opening is not written without its
  // closing.
  if (!prog || HasProgFlag(OFF)) return;
  GenZscPre_impl(prog);
  GenZscBody_impl(prog);
  GenZscPost_impl(prog);
}

void ProgEl_List::GenZsc(Program* prog) {
  for (ProgEl* el : *this) el->GenZsc(prog);
}

taString ProgEl::GetToolbarName() const { return GetTypeDef()->name.downcase(); }

bool ProgEl::CvtFmCodeCheckNames(const taString& code) const {
  taString lc = code.downcase();
  taString tbn = GetToolbarName().downcase();
  tbn.gsub("\n", " ");
  if (!tbn.empty() && lc.startsWith(tbn)) return true;
  taString tn = GetTypeDef()->name.downcase();
  return !tn.empty() && lc.startsWith(tn);
}

ProgVar* ProgEl::FindVarNameInScope(const taString& var_nm, bool else_make) const {
  Program* prog = program();
  if (!prog || var_nm.empty()) return nullptr;
  if (ProgVar* v = prog->FindVarName(var_nm)) return v;
  if (!else_make) return nullptr;
  bool made = false;
  ProgVar* v = prog->FindMakeVarName(var_nm, made);
  // Only a variable made just now is set to the int 0; an existing one keeps its type and value.
  if (v && made) v->SetInt(0);
  return v;
}

ProgVar* ProgEl::FindMakeVar(ProgVarRef& ref, const taString& var_nm, bool name_must_match) {
  Program* prog = program();
  if (!prog) return nullptr;
  // A set ref wins over var_nm unless name_must_match is on: a ref to a variable named i is then
  // replaced when var_nm is j.
  if (ProgVar* v = ref.ptr()) {
    if (!name_must_match || v->name == var_nm) return v;
  }
  bool made = false;
  ProgVar* v = prog->FindMakeVarName(var_nm, made);
  ref = v;
  return v;
}

bool ProgEl::StdProgVarFilter(void* base, void* var) { return var != nullptr; }

bool ProgEl::ObjProgVarFilter(void* base, void* var) {
  ProgVar* v = static_cast<ProgVar*>(var);
  return v && v->var_type == ProgVar::T_Object;
}

bool ProgEl::DataProgVarFilter(void* base, void* var) {
  if (!ObjProgVarFilter(base, var)) return false;
  ProgVar* v = static_cast<ProgVar*>(var);
  TypeDef* dt = TypeDef::FindGlobalTypeName("DataTable");
  return v->object_type && dt && v->object_type->InheritsFrom(dt);
}

bool ProgEl::DynEnumProgVarFilter(void* base, void* var) {
  ProgVar* v = static_cast<ProgVar*>(var);
  return v && v->var_type == ProgVar::T_DynEnum;
}

bool ProgEl::CheckError_impl(bool test, bool quiet, bool& ok, std::initializer_list<taString> pieces) const {
  // the message is the pieces alone, as the elements' checks word them
  taString p[8];
  int i = 0;
  for (const taString& pc : pieces) {
    // Seven pieces get a slot each and the rest share the last: with nine, the eighth and ninth
    // are joined by a blank in p[7], so none is lost.
    if (i < 7) p[i++] = pc;
    else { if (!p[7].empty()) p[7] += " "; p[7] += pc; }
  }
  return taMisc::CheckError(test, quiet, ok, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

void ProgEl::CheckProgVarRef(const ProgVarRef& ref, const char* what, bool quiet, bool& ok) const {
  ProgVar* v = ref.ptr();
  if (!v) return;
  Program* prog = program();
  if (!prog) return;
  CheckError(v->GetMyOwner<Program>() != prog, quiet, ok, what, "variable:", v->name,
             "is not in the same program as this element -- must be fixed!");
}

void ProgEl::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  if (HasProgFlag(OFF)) return;
  // every variable this element names must belong to its own program: a copied element may
  // still point into the program it came from
  const TypeDef* td = GetTypeDef();
  for (MemberDef* md : td->members()) {
    // The cast to ProgVarRef below holds only for smart references whose pointee is ProgVar or
    // derived from it, so other members must be passed over here.
    if (!md->type->IsSmartRef() || !md->type->pointee || !md->type->pointee->InheritsFrom(ProgVar::StatTypeDef()))
      continue;
    const ProgVarRef* ref = static_cast<const ProgVarRef*>(md->GetOff(this));
    CheckProgVarRef(*ref, md->name.chars(), quiet, ok);
  }
}

void ProgEl::CheckChildConfig_impl(bool quiet, bool& ok) {
  inherited::CheckChildConfig_impl(quiet, ok);
  if (HasProgFlag(OFF)) return;
  std::vector<ProgEl_List*> lists;
  GetChildLists(lists);
  for (ProgEl_List* l : lists)
    for (ProgEl* el : *l) {
      // Each child is checked whatever ok already is, so one failing child does not keep later
      // ones from being reported.
      bool el_ok = el->CheckConfig(quiet);
      if (!el_ok) ok = false;
    }
}

bool ProgEl::CanFindMakeVars() const {
  if (taMisc::is_loading || isDestroying()) return false;
  Program* prog = program();
  return prog && !prog->isDestroying();
}

taString ProgEl::Quote(const taString& s) {
  taString r = s;
  // Backslashes go first: done after the quotes, this step would double the backslashes just put
  // in, and the quote would end the literal early.
  r.gsub("\\", "\\\\");
  r.gsub("\"", "\\\"");
  r.gsub("\n", "\\n");
  return "\"" + r + "\"";
}

TA_TYPE_REG(ProgEl, taOBase, "an element of a program: writes script text for its program",
            "VIRT_BASE NO_INSTANCE") {
  reg.Enum<ProgEl::ProgFlags>("ProgFlags", {
      {"PEF_NONE", 0, ""}, {"OFF", 0x1, "inactive: writes no script"},
      {"NON_STD", 0x2, "a non-standard change to a standard program"},
      {"NEW_EL", 0x4, "added by a wizard or by code"},
      {"VERBOSE", 0x8, "print trace lines while this element runs"},
      {"QUIET", 0x10, "no warnings from the configuration check"}}, "BITS");
  reg.Member(&ProgEl::flags, "flags", "", "flags of the element");
  reg.Member(&ProgEl::desc, "desc", "", "what the element does");
}

TA_TYPE_REG(ProgEl_List, taList_impl, "a list of program elements", "") {}

std::vector<taString> ProgEl::SplitCallArgs(const taString& inner) {
  std::vector<taString> vals;
  int depth = 0;
  bool in_str = false;
  taString cur;
  for (int i = 0; i < inner.length(); ++i) {
    char ch = inner[i];
    if (in_str) {
      cur += ch;
      // The escaped character is taken along with its backslash, so an escaped quote does not end
      // the string.
      if (ch == '\\' && i + 1 < inner.length()) { cur += inner[++i]; continue; }
      if (ch == '"') in_str = false;
      continue;
    }
    if (ch == '"') in_str = true;
    if (ch == '(' || ch == '[') ++depth;
    if (ch == ')' || ch == ']') --depth;
    // Only commas at depth 0 split: a, f(b, c), d gives three pieces, because the comma inside f
    // is met at depth 1.
    if (ch == ',' && depth == 0) { vals.push_back(cur.trim()); cur.clear(); continue; }
    cur += ch;
  }
  // An empty piece between commas is kept but a trailing one is dropped: "a,,b" gives three pieces
  // and "a," gives one.
  if (!cur.trim().empty()) vals.push_back(cur.trim());
  return vals;
}

bool ProgEl::SplitCallCode(const taString& code, taString& result, taString& callee, std::vector<taString>& args) {
  taString c = code.trim();
  if (c.endsWith(";")) c = c.before(c.length() - 1).trim();
  const int op = c.index('(');
  if (op < 0 || !c.endsWith(")")) return false;
  callee = c.before(op);
  // Only the text before the first bracket is searched, so f(a == b) has no result, while n = f(a)
  // gives n and f.
  const int eq = callee.index('=');
  result.clear();
  if (eq >= 0) {
    result = callee.before(eq).trim();
    callee = callee.after(eq).trim();
  }
  args = SplitCallArgs(c.at(op + 1, c.length() - op - 2));
  return true;
}

void ProgEl::MethodNames(const TypeDef* td, bool statics, std::vector<taString>& names) {
  if (!td) return;
  for (MethodDef* md : td->methods())
    if (md->is_static == statics && std::find(names.begin(), names.end(), md->name) == names.end())
      names.push_back(md->name);
  std::sort(names.begin(), names.end());
}

taString ProgEl::CallDisplayName(const ProgVarRef& result_var, const taString& callee, const ProgArg_List& args) {
  return (result_var.ptr() ? result_var->name + " = " : taString()) + callee + "(" + args.ExprsText() + ")";
}

taString ProgEl::CallLine(const ProgVarRef& result_var, const taString& callee, const MethodDef* md,
                          const ProgArg_List& args) {
  return (result_var.ptr() ? result_var->name + " = " : taString()) + callee + "(" + args.CallArgsText(md) + ");";
}

void ProgEl::SetCallFromCode(ProgArg_List& meth_args, const std::vector<taString>& args, const taString& result,
                             ProgVarRef& result_var) {
  // The method must be chosen and meth_args sized before this: arguments beyond its size are
  // dropped, and with too few the remaining expressions stay as they were.
  for (int i = 0; i < (int)args.size() && i < meth_args.size; ++i) meth_args.FastEl(i)->expr = args[i];
  // No result name clears the reference; an unknown name makes a new int variable in the program.
  result_var = result.empty() ? nullptr : FindVarNameInScope(result, true);
  SigEmitUpdated();
}

void ProgEl::CheckCallArgs(const ProgArg_List& meth_args, const MethodDef* md, const ProgVarRef& result_var, bool quiet,
                           bool& ok) const {
  // MissingArgs returns nothing for a null md, so md->name is not reached then.
  for (int i : meth_args.MissingArgs(md))
    CheckError(true, quiet, ok, "argument", meth_args.FastEl(i)->name, "of", md->name, "has no value and no default");
  CheckProgVarRef(result_var, "result_var", quiet, ok);
}

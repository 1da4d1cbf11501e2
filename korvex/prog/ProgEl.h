#pragma once
// ProgEl: an element of a program. When the program's script is generated, each element
// writes its text through Program::AddScriptLine in three parts, opening, body and closing
// (GenZscPre_impl, GenZscBody_impl, GenZscPost_impl), so that an element that writes only
// the opening and closing parts wraps its children. An element that is switched off (OFF)
// writes nothing. Elements keep no state between generations.
//
// Elements refer to program variables through ProgVarRef members; the find-or-make rule for
// the variables an element needs is FindMakeVar. Typed code becomes an element through
// CanCvtFmCode / CvtFmCode.

#include "taOBase.h"
#include "ProgVarRef.h"

#include <vector>

class MethodDef;
class Program;
class ProgArg_List;
class ProgEl_List;
class TypeDef;

class ProgEl : public taOBase {
 public:
  enum ProgFlags {
    PEF_NONE = 0,
    OFF = 0x0001,        // inactive: writes no script text
    NON_STD = 0x0002,    // a non-standard change the user made to a standard program
    NEW_EL = 0x0004,     // added by a wizard or by code, so the user can see what is new
    VERBOSE = 0x0008,    // trace lines print while this element runs
    QUIET = 0x0010,      // no warnings from the configuration check
  };

  ProgFlags flags;
  taString desc;

  // the program this element is in, or null (on the clipboard, say)
  Program* program() const;
  // the element's text: nothing when OFF
  void GenZsc(Program* prog);
  virtual void GenZscPre_impl(Program* prog) {}
  virtual void GenZscBody_impl(Program* prog) {}
  virtual void GenZscPost_impl(Program* prog) {}

  // short name on the toolbox button ("\n" breaks it)
  virtual taString GetToolbarName() const;
  // whether a line of typed code should become this kind of element
  virtual bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const { return false; }
  // fills this element from typed code; true when it did
  virtual bool CvtFmCode(const taString& code) { return false; }
  // the standard test for CanCvtFmCode: the lower-cased code begins with the toolbar name
  // (lower-cased, line breaks as blanks) or the lower-cased type name
  bool CvtFmCodeCheckNames(const taString& code) const;
  // a variable visible from this element, by name: the program's arguments, then its
  // variables. With else_make a missing one is made among the variables (an int).
  ProgVar* FindVarNameInScope(const taString& var_nm, bool else_make = false) const;
  // the find-or-make rule: keeps ref when it is set (and, with name_must_match, names var_nm);
  // else points it at the program's variable var_nm, made (through the placeholder name, then
  // renamed and signalled) when missing. Null outside a program. Setting the variable's type
  // is left to the caller, who must do it every time.
  ProgVar* FindMakeVar(ProgVarRef& ref, const taString& var_nm, bool name_must_match = false);

  // variable filters that members name in their ITEM_FILTER_ directive
  static bool StdProgVarFilter(void* base, void* var);      // any variable
  static bool ObjProgVarFilter(void* base, void* var);      // object variables
  static bool DataProgVarFilter(void* base, void* var);     // objects of DataTable type
  static bool DynEnumProgVarFilter(void* base, void* var);  // dynamic enum variables

  bool HasProgFlag(int f) const { return (flags & f) != 0; }
  void SetProgFlag(int f) { flags = (ProgFlags)(flags | f); }
  void ClearProgFlag(int f) { flags = (ProgFlags)(flags & ~f); }
  void SetProgFlagState(int f, bool on) { if (on) SetProgFlag(f); else ClearProgFlag(f); }
  bool GetEnabled() const override { return !HasProgFlag(OFF); }
  void SetEnabled(bool on) override { SetProgFlagState(OFF, !on); }
  taString GetDesc() const override { return desc; }
  taString GetTypeDecoKey() const override { return "ProgEl"; }

  // one configuration check: reports (unless quiet) and clears ok when test holds
  template <class... P> bool CheckError(bool test, bool quiet, bool& ok, const P&... p) const {
    return CheckError_impl(test, quiet, ok, {taString(p)...});
  }
  bool CheckError_impl(bool test, bool quiet, bool& ok, std::initializer_list<taString> pieces) const;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;
  void CheckChildConfig_impl(bool quiet, bool& ok) override;
  // the child lists the configuration check and the program walk go into
  virtual void GetChildLists(std::vector<ProgEl_List*>& lists) {}
  // the methods a call element can call, by name, for the editor's chooser (none by default)
  virtual void GetMethodChoices(std::vector<taString>& names) const {}

  TA_BASEFUNS(ProgEl, taOBase);
 public:
  void Copy_(const ProgEl& cp) { flags = cp.flags; desc = cp.desc; }
 protected:
  // under the after-edit conditions elements run their find-or-make operations in
  bool CanFindMakeVars() const;
  // s as a script string literal: quotes, backslashes and line breaks escaped
  static taString Quote(const taString& s);
  // the arguments of a call's text between its parentheses, split at top-level commas
  // (not inside brackets or strings), each trimmed
  static std::vector<taString> SplitCallArgs(const taString& inner);
  // a variable reference that is set but belongs to another program
  void CheckProgVarRef(const ProgVarRef& ref, const char* what, bool quiet, bool& ok) const;

  // --- the parts the elements that call a method (of an object, or a static one) share
  // typed code "[result =] callee(args)[;]" in its parts; false when it is no such call
  static bool SplitCallCode(const taString& code, taString& result, taString& callee, std::vector<taString>& args);
  // the names of td's static methods, or of its others, each once and sorted
  static void MethodNames(const TypeDef* td, bool statics, std::vector<taString>& names);
  // "[result = ]callee(expressions)", the display name of a call
  static taString CallDisplayName(const ProgVarRef& result_var, const taString& callee, const ProgArg_List& args);
  // the script line calling md as callee: "[result = ]callee(args);"
  static taString CallLine(const ProgVarRef& result_var, const taString& callee, const MethodDef* md,
                           const ProgArg_List& args);
  // the arguments and result variable of a call typed as code (the method chosen before)
  void SetCallFromCode(ProgArg_List& meth_args, const std::vector<taString>& args, const taString& result,
                       ProgVarRef& result_var);
  // the check of a call of md: every argument without a default has a value, the result
  // variable is the program's
  void CheckCallArgs(const ProgArg_List& meth_args, const MethodDef* md, const ProgVarRef& result_var, bool quiet,
                     bool& ok) const;
 private:
  void Initialize() { flags = PEF_NONE; }
  void Destroy() {}
};

/*
 * Holds a call of a type's static method as editable data and converts it to and from script text.
 * GetMethod resolves object_type and method to a MethodDef each time it is asked, and the argument
 * update, script writing and configuration check all build on its answer. Typed code takes the
 * opposite path: ParseCall splits it, and CvtFmCode looks up the parts and fills the members.
 */
#include "StaticMethodCall.h"
#include "Program.h"
#include "TypeDef.h"
#include "taMisc.h"


TA_TYPE_REG(StaticMethodCall, ProgEl, "call a static method of a type", "EDIT_INLINE DEF_CHILD_meth_args") {
  reg.Member(&StaticMethodCall::min_type, "min_type", "NO_SHOW", "static methods of this type are offered");
  reg.Member(&StaticMethodCall::object_type, "object_type", "", "the type whose static method is called");
  reg.Member(&StaticMethodCall::method, "method", "METHOD_CHOOSER", "the static method to call");
  reg.Member(&StaticMethodCall::result_var, "result_var", "", "variable that gets the result (optional)");
  reg.Member(&StaticMethodCall::meth_args, "meth_args", "",
             "arguments: an expression for each of the method's arguments (empty = its default)");
  reg.Method(&StaticMethodCall::UpdateArgs, "UpdateArgs", "BUTTON", "make the arguments match the method's");
}

void StaticMethodCall::Initialize() {
  // These raw pointers have no initialisers in the class, and GetMethod and CvtFmCode rely on null
  // meaning not set.
  min_type = nullptr;
  object_type = nullptr;
}

void StaticMethodCall::Copy_(const StaticMethodCall& cp) {
  min_type = cp.min_type;
  object_type = cp.object_type;
  method = cp.method;
  result_var = cp.result_var.ptr();
  meth_args = cp.meth_args;
}

MethodDef* StaticMethodCall::GetMethod() const {
  if (!object_type || method.empty()) return nullptr;
  MethodDef* md = object_type->FindMethodName(method);
  // A method that exists but is not static counts as not found, so callers need only one null
  // test.
  return md && md->is_static ? md : nullptr;
}

void StaticMethodCall::GetMethodChoices(std::vector<taString>& names) const { MethodNames(object_type, true, names); }

bool StaticMethodCall::UpdateArgs() {
  // The update signal goes out only when the list really changed.
  if (!meth_args.UpdateFromMethod(GetMethod())) return false;
  SigEmitUpdated();
  return true;
}

void StaticMethodCall::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (!taMisc::is_loading) UpdateArgs();
}

taString StaticMethodCall::GetDisplayName() const {
  return CallDisplayName(
      result_var, (object_type ? object_type->name : taString("(no type)")) + "::" + (method.empty() ? "(no method)" : method),
      meth_args);
}

void StaticMethodCall::GenZscBody_impl(Program* prog) {
  MethodDef* md = GetMethod();
  if (!md) {
    // The error goes into the script as a comment line, so no call is written for this element.
    prog->AddScriptLine(this, "// StaticMethodCall ERROR: no static method " + method + " of " +
                                  (object_type ? object_type->name : taString("(no type)")),
                        ProgLine::PL_MAIN_LINE);
    return;
  }
  prog->AddScriptLine(this, CallLine(result_var, object_type->name + "::" + md->name, md, meth_args), ProgLine::PL_MAIN_LINE);
}

bool StaticMethodCall::ParseCall(const taString& code, taString& result, taString& type, taString& meth,
                                 std::vector<taString>& args) {
  taString head;
  if (!SplitCallCode(code, result, head, args)) return false;
  // For "Type::Make" cc is 4: before(4) gives "Type", and after(5) skips the second colon and
  // gives "Make". A head starting with "::" has no type and is refused.
  const int cc = head.index("::");
  if (cc <= 0) return false;
  type = head.before(cc);
  meth = head.after(cc + 1).trim();
  return true;
}

bool StaticMethodCall::CanCvtFmCode(const taString& code, ProgEl*) const {
  taString result, type, meth;
  std::vector<taString> args;
  if (!ParseCall(code, result, type, meth, args)) return false;
  TypeDef* td = TypeDef::FindGlobalTypeName(type);
  if (!td) return false;
  MethodDef* md = td->FindMethodName(meth);
  return md && md->is_static;
}

bool StaticMethodCall::CvtFmCode(const taString& code) {
  taString result, type, meth;
  std::vector<taString> args;
  if (!ParseCall(code, result, type, meth, args)) return false;
  TypeDef* td = TypeDef::FindGlobalTypeName(type);
  // A null min_type accepts any type; otherwise the type must inherit from it.
  if (!td || (min_type && !td->InheritsFrom(min_type))) return false;
  MethodDef* md = td->FindMethodName(meth);
  if (!md || !md->is_static) return false;
  // Members change only after every check has passed, so refused code leaves the element as it
  // was.
  object_type = td;
  method = meth;
  // Needs object_type and method already set, since it resolves the method through them, and must
  // run before the parsed expressions are put into meth_args.
  UpdateArgs();
  SetCallFromCode(meth_args, args, result, result_var);
  return true;
}

void StaticMethodCall::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  MethodDef* md = GetMethod();
  // Stops here without a method, as the argument check is made against md.
  if (CheckError(!md, quiet, ok, "no static method", method, "of type",
                 object_type ? object_type->name : taString("(none)"), "-- choose the method to call"))
    return;
  CheckCallArgs(meth_args, md, result_var, quiet, ok);
}

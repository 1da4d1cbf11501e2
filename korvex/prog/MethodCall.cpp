/*
 * Writes a script line that calls a method on the object held by a program variable, optionally
 * storing the result. GetMethod finds the method from the variable and the method name, and
 * argument syncing, script writing and checking all depend on its answer. Typed code goes the
 * other way: ParseCall splits it into names and argument expressions, CanCvtFmCode tests whether
 * they fit a variable in scope, and CvtFmCode fills in the element.
 */
#include "MethodCall.h"
#include "Program.h"
#include "TypeDef.h"
#include "taMisc.h"

#include <cctype>

TA_TYPE_REG(MethodCall, ProgEl, "call a method of the object an object variable points at", "EDIT_INLINE DEF_CHILD_meth_args") {
  reg.Member(&MethodCall::obj, "obj", "ITEM_FILTER_ObjProgVarFilter", "the object variable whose method is called");
  reg.Member(&MethodCall::method, "method", "METHOD_CHOOSER", "the method to call (a method of the variable's object type)");
  reg.Member(&MethodCall::result_var, "result_var", "ITEM_FILTER_StdProgVarFilter", "variable that gets the result (optional)");
  reg.Member(&MethodCall::meth_args, "meth_args", "",
             "arguments: an expression for each of the method's arguments (empty = its default)");
  reg.Method(&MethodCall::UpdateArgs, "UpdateArgs", "BUTTON", "make the arguments match the method's");
}

// The variables are taken over as pointers, so the copy refers to the same program variables as
// cp, while the argument list is assigned as a whole.
void MethodCall::Copy_(const MethodCall& cp) {
  obj = cp.obj.ptr();
  method = cp.method;
  result_var = cp.result_var.ptr();
  meth_args = cp.meth_args;
}

// The declared type of the variable, which may be a base of the type of the object it holds; null
// when obj is unset or is not an object variable.
TypeDef* MethodCall::ObjType() const {
  ProgVar* v = obj.ptr();
  if (!v || v->var_type != ProgVar::T_Object) return nullptr;
  return v->object_type;
}

MethodDef* MethodCall::GetMethod() const {
  ProgVar* v = obj.ptr();
  if (!v || method.empty()) return nullptr;
  MethodDef* md = nullptr;
  // The declared type is tried first, so the method can be found while the variable holds no
  // object yet.
  if (TypeDef* td = ObjType()) md = td->FindMethodName(method);
  // a variable of a base type may hold an object whose own type has the method
  if (!md)
    if (const taBase* o = v->GetObject()) md = o->GetTypeDef()->FindMethodName(method);
  // Static methods are refused, as the call is written through an object with "->".
  return md && !md->is_static ? md : nullptr;
}

// The type of the object actually held replaces the declared one, so that methods of a derived
// type are offered too.
void MethodCall::GetMethodChoices(std::vector<taString>& names) const {
  TypeDef* td = ObjType();
  if (ProgVar* v = obj.ptr())
    if (const taBase* o = v->GetObject()) td = o->GetTypeDef();
  MethodNames(td, false, names);
}

bool MethodCall::UpdateArgs() {
  if (!meth_args.UpdateFromMethod(GetMethod())) return false;
  SigEmitUpdated();
  return true;
}

void MethodCall::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // While a program is loading, the arguments stay as they were read; otherwise each edit matches
  // them to the chosen method.
  if (!taMisc::is_loading) UpdateArgs();
}

taString MethodCall::GetDisplayName() const {
  return CallDisplayName(result_var,
                         (obj.ptr() ? obj->name : taString("(no object)")) + "->" + (method.empty() ? "(no method)" : method),
                         meth_args);
}

void MethodCall::GenZscBody_impl(Program* prog) {
  MethodDef* md = GetMethod();
  if (!md) {
    // An unresolved call becomes a comment, so the script holds a visible note in place of a
    // malformed call, and the element still has its main line.
    prog->AddScriptLine(this, obj.ptr() ? "// MethodCall ERROR: no method " + method + " of " + obj->name
                                        : taString("// MethodCall ERROR: obj not set"),
                        ProgLine::PL_MAIN_LINE);
    return;
  }
  prog->AddScriptLine(this, CallLine(result_var, obj->name + "->" + md->name, md, meth_args), ProgLine::PL_MAIN_LINE);
  prog->AddTraceLine(this, true);
}

// Accepts only a plain variable name and a plain method name, joined by "->" or ".".
bool MethodCall::ParseCall(const taString& code, taString& result, taString& var, taString& meth,
                           std::vector<taString>& args) {
  taString head;
  if (!SplitCallCode(code, result, head, args)) return false;
  int dot = head.index("->");
  int skip = 2;
  if (dot < 0) {
    dot = head.index('.');
    skip = 1;
  }
  if (dot <= 0) return false;
  var = head.before(dot).trim();
  // Moves past the whole separator: in "net->Init" dot is 3 and skip 2, so the name starts after
  // index 4; in "net.Init" it starts after index 3.
  meth = head.after(dot + skip - 1).trim();
  // Each part must be an identifier, which refuses chains: "a->b->c" splits at the first arrow and
  // leaves "b->c" as the method. The casts matter because the ctype functions are undefined for
  // negative char values.
  for (const taString* id : {&var, &meth}) {
    if (id->empty() || std::isdigit((unsigned char)(*id)[0])) return false;
    for (int i = 0; i < id->length(); ++i)
      if (!std::isalnum((unsigned char)(*id)[i]) && (*id)[i] != '_') return false;
  }
  return true;
}

bool MethodCall::CanCvtFmCode(const taString& code, ProgEl* scope_el) const {
  taString result, var, meth;
  std::vector<taString> args;
  if (!ParseCall(code, result, var, meth, args)) return false;
  // The element may not be in the program yet when it is tested, so the caller can supply the
  // place from which names are looked up.
  const ProgEl* scope = scope_el ? scope_el : this;
  ProgVar* v = scope->FindVarNameInScope(var, false);
  if (!v || v->var_type != ProgVar::T_Object) return false;
  TypeDef* td = v->object_type;
  if (const taBase* o = v->GetObject()) td = o->GetTypeDef();
  MethodDef* md = td ? td->FindMethodName(meth) : nullptr;
  return md && !md->is_static;
}

bool MethodCall::CvtFmCode(const taString& code) {
  taString result, var, meth;
  std::vector<taString> args;
  if (!ParseCall(code, result, var, meth, args)) return false;
  ProgVar* v = FindVarNameInScope(var, false);
  if (!v || v->var_type != ProgVar::T_Object) return false;
  obj = v;
  method = meth;
  if (!GetMethod()) return false;
  // Order matters: obj and method must be set for GetMethod to work, and UpdateArgs then shapes
  // the list for that method before the typed expressions are put into it.
  UpdateArgs();
  SetCallFromCode(meth_args, args, result, result_var);
  return true;
}

void MethodCall::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  // Each early return protects what follows: obj->name is read in the next message, and
  // CheckCallArgs is given a method that was found.
  if (CheckError(!obj.ptr(), quiet, ok, "obj is NULL -- choose the object variable whose method to call")) return;
  MethodDef* md = GetMethod();
  if (CheckError(!md, quiet, ok, "no method", method, "of", obj->name,
                 "(" + (ObjType() ? ObjType()->name : taString("not an object variable")) + ") -- choose the method to call"))
    return;
  CheckCallArgs(meth_args, md, result_var, quiet, ok);
}

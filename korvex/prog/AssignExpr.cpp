/*
 * Writes an assignment of an expression to a program variable as a script line, and turns typed
 * text of that form back into such an element. CanCvtFmCode and CvtFmCode both take the text apart
 * with SplitAssign and look the name up in scope, but only the first turns away whole method
 * calls.
 */
#include "AssignExpr.h"
#include "Program.h"

#include <cctype>
#include <cstring>

TA_TYPE_REG(AssignExpr, ProgEl, "set a variable of the program to the value of an expression", "") {
  reg.Member(&AssignExpr::result_var, "result_var", "ITEM_FILTER_StdProgVarFilter", "the variable that gets the value");
  reg.Member(&AssignExpr::expr, "expr", "CODE_EXPR",
             "the expression whose value the variable gets (script text, e.g. network.epoch + 1)");
}

void AssignExpr::GenZscBody_impl(Program* prog) {
  if (!result_var.ptr() || expr.trim().empty()) {
    prog->AddScriptLine(this, "// AssignExpr ERROR: " + taString(result_var.ptr() ? "expr is empty" : "result_var not set"),
                        ProgLine::PL_MAIN_LINE);
    return;
  }
  prog->AddScriptLine(this, result_var->name + " = " + expr.trim() + ";", ProgLine::PL_MAIN_LINE);
  prog->AddTraceLine(this, true);
}

taString AssignExpr::GetDisplayName() const {
  return (result_var.ptr() ? result_var->name : taString("(no variable)")) + " = " + expr;
}

bool AssignExpr::SplitAssign(const taString& code, taString& name, taString& rhs) {
  taString c = code.trim();
  if (c.endsWith(";")) c = c.before(c.length() - 1).trim();
  const int eq = c.index('=');
  // Splits at the first '=', so "a = b == c" gives the name "a" and the value "b == c", while "a
  // == b" is refused here. "a <= b" gets past this and fails on the '<' in its name below.
  if (eq <= 0 || eq + 1 >= c.length() || c[eq + 1] == '=') return false;
  name = c.before(eq).trim();
  rhs = c.after(eq).trim();
  if (name.empty() || rhs.empty() || std::isdigit((unsigned char)name[0])) return false;
  for (int i = 0; i < name.length(); ++i)
    if (!std::isalnum((unsigned char)name[i]) && name[i] != '_') return false;   // "a.b =", "int x =", "x +="
  return true;
}

namespace {
// "obj->Method(...)", "obj.Method(...)" or "Type::Method(...)" as the whole expression: that is
// a call whose result is kept, which the call elements take
bool IsWholeCall(const taString& rhs) {
  const int op = rhs.index('(');
  if (op <= 0 || !rhs.endsWith(")")) return false;
  const taString head = rhs.before(op).trim();
  // A plain call such as "f(x)" has no object or type before it and stays an assignment.
  if (!head.contains("->") && !head.contains('.') && !head.contains("::")) return false;
  for (int i = 0; i < head.length(); ++i)
    if (!std::isalnum((unsigned char)head[i]) && !std::strchr("_.->:", head[i])) return false;
  int depth = 0;
  // Finds where the first parenthesis closes: in "a.f(1) + b.g(2)" that is after the 1, not at the
  // end, so it is an expression and not a whole call.
  for (int i = op; i < rhs.length(); ++i) {
    if (rhs[i] == '(') ++depth;
    else if (rhs[i] == ')' && --depth == 0) return i == rhs.length() - 1;
  }
  return false;
}
}  // namespace

bool AssignExpr::CanCvtFmCode(const taString& code, ProgEl* scope_el) const {
  taString name, rhs;
  if (!SplitAssign(code, name, rhs) || IsWholeCall(rhs)) return false;
  const ProgEl* scope = scope_el ? scope_el : this;
  return scope->FindVarNameInScope(name, false) != nullptr;
}

bool AssignExpr::CvtFmCode(const taString& code) {
  taString name, rhs;
  if (!SplitAssign(code, name, rhs)) return false;
  // Looked up from this element, not from a scope_el, so it can fail where CanCvtFmCode succeeded;
  // the element is then left unchanged.
  ProgVar* v = FindVarNameInScope(name, false);
  if (!v) return false;
  result_var = v;
  expr = rhs;
  SigEmitUpdated();
  return true;
}

void AssignExpr::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  CheckError(!result_var.ptr(), quiet, ok, "result_var is NULL -- choose the variable to set");
  CheckError(expr.trim().empty(), quiet, ok, "expression is empty");
}

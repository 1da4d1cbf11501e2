/*
 * Keeps a call's argument list in step with the program it targets, writes the script block that
 * makes the call, and turns typed code such as Name(a, b) into such a call. Both
 * UpdateAfterEdit_impl and CvtFmCode go through UpdateArgs, which rebuilds prog_args from the
 * target's args. The script writers, the display name and the configuration check then read that
 * list. GenZscPre_impl and GenZscPost_impl form a pair around one block and must see the same
 * target state.
 */
#include "ProgramCall.h"
#include "Program.h"
#include "Program_Group.h"
#include "taMisc.h"

Program* ProgramCall::GetTarget() const { return target.ptr(); }

bool ProgramCall::UpdateArgs() {
  Program* t = target.ptr();
  if (!t) {
    // With no target there is nothing to match, so leftover arguments go; an already empty list
    // counts as no change.
    if (prog_args.size == 0) return false;
    prog_args.Reset();
    return true;
  }
  bool changed = false;
  // keep the expressions of the arguments that stay, in the target's order
  std::vector<std::pair<taString, taString>> old;
  for (ProgArg* a : prog_args) old.emplace_back(a->name, a->expr);
  // The size test has to come first: once it sets changed, the loop below does not run, so FastEl
  // never indexes past the shorter list. Position counts too, so a mere reordering of the target's
  // arguments also causes a rebuild.
  if (prog_args.size != t->args.size) changed = true;
  for (int i = 0; i < t->args.size && !changed; ++i) {
    ProgArg* a = prog_args.FastEl(i);
    ProgVar* v = t->args.FastEl(i);
    if (a->name != v->name || a->arg_type != v->GetTypeName()) changed = true;
  }
  if (!changed) return false;
  // Expressions survive by name only. With a=1, b=2 here and a target that now takes b, c, the
  // rebuilt list is b=2 and c with an empty expression; the 1 is dropped. A renamed argument loses
  // its expression the same way.
  prog_args.Reset();
  for (ProgVar* v : t->args) {
    ProgArg* a = prog_args.New(1, nullptr, v->name);
    if (!a) continue;
    a->arg_type = v->GetTypeName();
    for (auto& [n, e] : old) if (n == v->name) { a->expr = e; break; }
  }
  SigEmitUpdated();
  return true;
}

void ProgramCall::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // If target is still null during a load, UpdateArgs would clear the loaded expressions.
  if (!taMisc::is_loading) UpdateArgs();
}

void ProgramCall::GenZscPre_impl(Program* prog) {
  Program* t = target.ptr();
  if (!t) {
    // This return leaves the indent untouched and opens no brace, which is why GenZscPost_impl
    // returns early on the same test.
    prog->AddScriptLine(this, "// ProgramCall ERROR: target not set!", ProgLine::PL_MAIN_LINE);
    return;
  }
  // The outer brace gives the script variable target a scope of its own, so several calls in one
  // program can each declare it.
  prog->AddScriptLine(this, "{ // call program: " + t->name, ProgLine::PL_MAIN_LINE);
  prog->AddTraceLine(this, true);
  prog->IncIndent();
  prog->AddScriptLine(this, "Program* target = this" + GetPath(prog) + "->GetTarget();");
  prog->AddScriptLine(this, "if(target) {");
  prog->IncIndent();
  for (ProgArg* a : prog_args) {
    // No SetVar line is written for an empty expression, so the target's argument keeps the value
    // it has.
    if (a->expr.trim().empty()) continue;
    prog->AddScriptLine(this, "target->SetVar(" + Quote(a->name) + ", " + a->expr + ");");
  }
  prog->AddScriptLine(this, "target->Call(this);");
}

void ProgramCall::GenZscPost_impl(Program* prog) {
  if (!target.ptr()) return;
  // Closes the if block and then the outer block, undoing the two IncIndent calls of
  // GenZscPre_impl in reverse order.
  prog->DecIndent();
  prog->AddScriptLine(this, "}");
  prog->DecIndent();
  prog->AddScriptLine(this, "}");
}

taString ProgramCall::GetDisplayName() const {
  Program* t = target.ptr();
  taString rval = "Call " + (t ? t->name : taString("(no target)")) + "(";
  bool first = true;
  for (ProgArg* a : prog_args) {
    if (!first) rval += ", ";
    first = false;
    rval += a->name + "=" + a->expr;
  }
  return rval + ")";
}

bool ProgramCall::CanCvtFmCode(const taString& code, ProgEl* scope_el) const {
  taString c = code.trim();
  int op = c.index('(');
  // A position of 0 means nothing stands before the parenthesis, so there is no name to look up.
  if (op <= 0 || (!c.endsWith(")") && !c.endsWith(");"))) return false;
  taString nm = c.before(op).trim();
  if (!taMisc::IsValidIdent(nm)) return false;
  // only a call of a program that exists in the same project
  const ProgEl* self = scope_el ? scope_el : this;
  Program* prog = self->program();
  if (!prog) return false;
  // Climbing to the outermost Program_Group before the search lets the name match a program in
  // another sub-group, not just in the caller's own.
  Program_Group* grp = prog->GetMyOwner<Program_Group>();
  while (grp && grp->GetMyOwner<Program_Group>()) grp = grp->GetMyOwner<Program_Group>();
  return grp && grp->FindLeafName(nm);
}

bool ProgramCall::CvtFmCode(const taString& code) {
  taString c = code.trim();
  int op = c.index('(');
  if (op <= 0) return false;
  taString nm = c.before(op).trim();
  Program* prog = program();
  if (!prog) return false;
  Program_Group* grp = prog->GetMyOwner<Program_Group>();
  while (grp && grp->GetMyOwner<Program_Group>()) grp = grp->GetMyOwner<Program_Group>();
  Program* t = grp ? grp->FindLeafName(nm) : nullptr;
  if (!t) return false;
  target = t;
  // Must follow the assignment of target and precede the filling of values, since it creates the
  // entries that the values go into.
  UpdateArgs();
  int cp = -1;
  // Searching from the end finds the call's own closing parenthesis rather than a nested one. For
  // "Foo(a, g(b));" op is 3 and cp is 11, so inner is the 7 characters "a, g(b)".
  for (int i = c.length() - 1; i >= 0; --i) if (c[i] == ')') { cp = i; break; }
  taString inner = cp > op ? c.at(op + 1, cp - op - 1) : taString();
  const std::vector<taString> vals = SplitCallArgs(inner);
  // Values are assigned by position, and the loop stops at the shorter of the two lists.
  for (int i = 0; i < (int)vals.size() && i < prog_args.size; ++i) prog_args.FastEl(i)->expr = vals[i];
  SigEmitUpdated();
  return true;
}

void ProgramCall::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  // The return matters: the argument loop below dereferences target.
  if (CheckError(!target.ptr(), quiet, ok, "target is NULL")) return;
  CheckError(target.ptr() == program(), quiet, ok, "target is the calling program itself -- a program cannot call itself");
  for (ProgArg* a : prog_args)
    CheckError(!target->HasVar(a->name), quiet, ok, "argument:", a->name,
               "is not an argument of the target program:", target->name, "-- run UpdateArgs");
}

TA_TYPE_REG(ProgramCall, ProgEl, "calls another program, setting its arguments first", "") {
  reg.Member(&ProgramCall::target, "target", "", "the program to call");
  reg.Member(&ProgramCall::prog_args, "prog_args", "", "arguments to pass: an expression for each of the target's arguments (empty = leave it)");
  reg.Method(&ProgramCall::GetTarget, "GetTarget", "", "the program to call");
  reg.Method(&ProgramCall::UpdateArgs, "UpdateArgs", "BUTTON", "make the arguments match the target's");
}
TA_TYPE_REG(ProgArg, taNBase, "an argument a program call passes", "") {
  reg.Member(&ProgArg::arg_type, "arg_type", "READ_ONLY", "type of the target's argument");
  reg.Member(&ProgArg::expr, "expr", "CODE_EXPR", "expression for the value (empty = leave the argument as it is)");
}
TA_TYPE_REG(ProgArg_List, taList_impl, "the arguments a program call passes", "") {}

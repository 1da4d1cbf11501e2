/*
 * Turns the loop elements into script text: the kind of loop writes its header and closing brace,
 * and the shared base writes the children between them. The header parts go into the text as
 * typed, with no parsing. In the other direction, typed code is cut back into those parts, and the
 * config checks report an empty test.
 */
#include "Loop.h"
#include "ForLoop.h"
#include "WhileLoop.h"
#include "Program.h"

void Loop::GenZscBody_impl(Program* prog) { loop_code.GenZsc(prog); }

// The first trace line follows the header at its own indentation; the labelled one comes after
// IncIndent, level with the body. Both land after the opening brace, so they belong to each pass.
void ForLoop::GenZscPre_impl(Program* prog) {
  prog->AddScriptLine(this, "for(" + init + "; " + test + "; " + iter + ") {", ProgLine::PL_MAIN_LINE);
  prog->AddTraceLine(this, true);
  prog->IncIndent();
  prog->AddTraceLine(this, false, "\"in for loop\"");
}

// Undoes the one IncIndent of the Pre step before the brace is written, so that it lines up with
// the header.
void ForLoop::GenZscPost_impl(Program* prog) {
  prog->DecIndent();
  prog->AddScriptLine(this, "}");
}

taString ForLoop::GetDisplayName() const { return "for (" + init + "; " + test + "; " + iter + ")"; }

bool ForLoop::CanCvtFmCode(const taString& code, ProgEl* scope_el) const {
  taString c = code.trim();
  return c.startsWith("for ") || c.startsWith("for(");
}

// All checks come before the first assignment, so a refused text leaves init, test and iter as
// they were.
bool ForLoop::CvtFmCode(const taString& code) {
  taString c = code.trim();
  int op = c.index('(');
  int cp = -1;
  for (int i = c.length() - 1; i >= 0; --i) if (c[i] == ')') { cp = i; break; }
  if (op < 0 || cp <= op) return false;
  taString in = c.at(op + 1, cp - op - 1);
  int s1 = in.index(';');
  int s2 = s1 >= 0 ? in.index(';', s1 + 1) : -1;
  // Both semicolons are required, so a range-style "for(x : list)" passes CanCvtFmCode but is
  // refused here. "int i = 0; i < 10; i++" has s1 = 9 and s2 = 17, which gives "int i = 0", "i <
  // 10" and "i++".
  if (s1 < 0 || s2 < 0) return false;
  init = in.before(s1).trim();
  test = in.at(s1 + 1, s2 - s1 - 1).trim();
  iter = in.after(s2).trim();
  SigEmitUpdated();
  return true;
}

void ForLoop::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  CheckError(test.trim().empty(), quiet, ok, "for loop test expression is empty -- the loop would never end");
}

void WhileLoop::GenZscPre_impl(Program* prog) {
  prog->AddScriptLine(this, "while(" + test + ") {", ProgLine::PL_MAIN_LINE);
  prog->AddTraceLine(this, true);
  prog->IncIndent();
  prog->AddTraceLine(this, false, "\"in while loop\"");
}

void WhileLoop::GenZscPost_impl(Program* prog) {
  prog->DecIndent();
  prog->AddScriptLine(this, "}");
}

bool WhileLoop::CanCvtFmCode(const taString& code, ProgEl* scope_el) const {
  taString c = code.trim();
  return c.startsWith("while ") || c.startsWith("while(");
}

// Takes everything from the first '(' to the last ')', so "while(f(x) > 0) {" gives "f(x) > 0". An
// empty "while()" converts too and is then reported by CheckThisConfig_impl.
bool WhileLoop::CvtFmCode(const taString& code) {
  taString c = code.trim();
  int op = c.index('(');
  int cp = -1;
  for (int i = c.length() - 1; i >= 0; --i) if (c[i] == ')') { cp = i; break; }
  if (op < 0 || cp <= op) return false;
  test = c.at(op + 1, cp - op - 1).trim();
  SigEmitUpdated();
  return true;
}

void WhileLoop::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  CheckError(test.trim().empty(), quiet, ok, "while loop test expression is empty");
}

TA_TYPE_REG(Loop, ProgEl, "base of the loop elements: loop_code is the body", "VIRT_BASE") {
  reg.Member(&Loop::loop_code, "loop_code", "", "the body of the loop");
}
TA_TYPE_REG(ForLoop, Loop, "for(init; test; iter) loop", "DEF_CHILD_loop_code") {
  reg.Member(&ForLoop::init, "init", "CODE_EXPR", "initialisation: int i = 0 declares the loop's own counter, i = 0 sets a variable of the program");
  reg.Member(&ForLoop::test, "test", "CODE_EXPR", "loop while this holds, e.g. i < 10");
  reg.Member(&ForLoop::iter, "iter", "CODE_EXPR", "after each pass, e.g. i++");
}
TA_TYPE_REG(WhileLoop, Loop, "loops while the test holds", "DEF_CHILD_loop_code") {
  reg.Member(&WhileLoop::test, "test", "CODE_EXPR", "loop while this holds");
}

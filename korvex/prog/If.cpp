/*
 * Writes the script text of three program elements: a condition with an optional else, a yes/no
 * question, and raw script lines. For the first two, the Pre step opens a block and indents, the
 * Body step writes the child elements, and the Post step unindents and closes, so the steps must
 * run in that order and balance each other. The condition can also be filled in from typed code.
 */
#include "If.h"
#include "IfGuiPrompt.h"
#include "UserScript.h"
#include "Program.h"
#include "taMisc.h"

void If::GenZscPre_impl(Program* prog) {
  prog->AddScriptLine(this, "if(" + cond + ") {", ProgLine::PL_MAIN_LINE);
  prog->AddTraceLine(this, true);
  prog->IncIndent();
}

void If::GenZscBody_impl(Program* prog) { true_code.GenZsc(prog); }

// The else branch is written here and not in the body step, because "} else {" has to come after
// true_code and before false_code. With no elements in false_code a single "}" ends the statement.
void If::GenZscPost_impl(Program* prog) {
  prog->DecIndent();
  if (false_code.size == 0) {
    prog->AddScriptLine(this, "}");
    return;
  }
  prog->AddScriptLine(this, "} else {");
  prog->IncIndent();
  false_code.GenZsc(prog);
  prog->DecIndent();
  prog->AddScriptLine(this, "}");
}

// Only the start of the text is tested, so "iffy(x)" is refused while "if(" with nothing after it
// is accepted here and left to CvtFmCode to reject.
bool If::CanCvtFmCode(const taString& code, ProgEl* scope_el) const {
  taString c = code.trim();
  return c.startsWith("if ") || c.startsWith("if(");
}

bool If::CvtFmCode(const taString& code) {
  taString c = code.trim();
  int op = c.index('(');
  int cp = -1;
  // Searching back for the last ')' keeps inner parentheses: "if((a + b) > c) {" has op 2 and cp
  // 14, so the 11 characters between give "(a + b) > c".
  for (int i = c.length() - 1; i >= 0; --i) if (c[i] == ')') { cp = i; break; }
  if (op < 0 || cp <= op) return false;
  cond = c.at(op + 1, cp - op - 1).trim();
  SigEmitUpdated();
  return true;
}

void If::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  CheckError(cond.trim().empty(), quiet, ok, "if condition expression is empty");
}

// Asked when the script is generated, in both the Pre and the Post step. The two answers must
// agree, or the braces and the indentation no longer balance.
bool IfGuiPrompt::CanPrompt() { return taMisc::gui_active && !taMisc::server_active; }

void IfGuiPrompt::GenZscPre_impl(Program* prog) {
  if (!CanPrompt()) {
    prog->AddScriptLine(this, "{ // IfGuiPrompt: no gui, so yes", ProgLine::PL_MAIN_LINE);
    prog->IncIndent();
    return;
  }
  // the texts are the user's: quoted so a quote or backslash in them cannot break the script
  prog->AddScriptLine(this, "{ int chs = taMisc::Choice(" + prompt.quoted() + ", " + yes_label.quoted() + ", " +
                                no_label.quoted() + ");", ProgLine::PL_MAIN_LINE);
  prog->AddTraceLine(this, true);
  prog->IncIndent();
  // The outer block keeps chs local, so several prompts in one program can each declare it. Choice
  // 0 is the first button, yes_label.
  prog->AddScriptLine(this, "if(chs == 0) {");
  prog->IncIndent();
  prog->AddTraceLine(this, false, "\"inside choice == yes\"");
}

void IfGuiPrompt::GenZscBody_impl(Program* prog) { yes_code.GenZsc(prog); }

void IfGuiPrompt::GenZscPost_impl(Program* prog) {
  prog->DecIndent();
  prog->AddScriptLine(this, "}");
  // The prompt form opened two blocks, the choice and the if, so it needs a second closing brace;
  // the form without a gui opened one.
  if (CanPrompt()) {
    prog->DecIndent();
    prog->AddScriptLine(this, "}");
  }
}

void IfGuiPrompt::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  CheckError(prompt.empty(), quiet, ok, "prompt is empty");
}

void UserScript::GenZscBody_impl(Program* prog) {
  taString rest = script;
  // Carriage returns go first, so text with Windows line ends splits cleanly at '\n'.
  rest.gsub("\r", "");
  bool first = true;
  while (true) {
    int nl = rest.index('\n');
    taString ln = nl < 0 ? rest : rest.before(nl);
    // Drops a blank piece after the last newline: "a\n" gives one line, while "a\n\nb" keeps its
    // blank middle line. An empty script still writes one line, since first is true, so the
    // element has its main line.
    if (!(ln.trim().empty() && nl < 0 && !first)) {
      prog->AddScriptLine(this, ln, first ? ProgLine::PL_MAIN_LINE : 0);
      if (first) prog->AddTraceLine(this, true);
      first = false;
    }
    if (nl < 0) break;
    rest = rest.after(nl);
  }
}

taString UserScript::GetDisplayName() const {
  taString s = script;
  int nl = s.index('\n');
  if (nl >= 0) s = s.before(nl);
  return "script: " + s;
}

TA_TYPE_REG(If, ProgEl, "if(cond) true_code, else false_code", "DEF_CHILD_true_code") {
  reg.Member(&If::cond, "cond", "CODE_EXPR", "the condition");
  reg.Member(&If::true_code, "true_code", "", "run when the condition holds");
  reg.Member(&If::false_code, "false_code", "", "run otherwise");
}
TA_TYPE_REG(IfGuiPrompt, ProgEl,
            "asks the user a yes/no question when a gui is running and runs yes_code on yes; "
            "without a gui yes_code always runs",
            "DEF_CHILD_yes_code") {
  reg.Member(&IfGuiPrompt::prompt, "prompt", "", "the question to ask");
  reg.Member(&IfGuiPrompt::yes_label, "yes_label", "", "label of the first button: runs yes_code");
  reg.Member(&IfGuiPrompt::no_label, "no_label", "", "label of the second button: skips it");
  reg.Member(&IfGuiPrompt::yes_code, "yes_code", "", "run on yes (always without a gui)");
}
TA_TYPE_REG(UserScript, ProgEl, "script text, written as it stands", "") {
  reg.Member(&UserScript::script, "script", "CODE_BLOCK", "the script lines");
}

/*
 * Writes the script text that wraps the yes code of a weight initialisation prompt. The opening
 * part goes out before that code and the closing part after it, and both ask CanPrompt, so its
 * answer must not change in between or the braces no longer match.
 */
#include "WtInitPrompt.h"
#include "Program.h"

void WtInitPrompt::Initialize() {
  prompt = "Do you want to Initialize Network Weights? (WARNING: this will erase all previous training!)";
  yes_label = "Yes";
  no_label = "No";
}

void WtInitPrompt::GenZscPre_impl(Program* prog) {
  if (!CanPrompt()) {
    prog->AddScriptLine(this, "{");
    prog->IncIndent();
    return;
  }
  // chs starts at 0, the yes answer, so an untrained network with fresh weights is initialised
  // without a question. The outer block keeps chs local to this element.
  prog->AddScriptLine(this, "{ int chs = 0;");
  prog->IncIndent();
  prog->AddScriptLine(this, "if(network->epoch > 0 || !network->weights_fresh) chs = taMisc::Choice(" + prompt.quoted() + ", " +
                                yes_label.quoted() + ", " + no_label.quoted() + ");",
                      ProgLine::PL_MAIN_LINE);
  prog->AddTraceLine(this, true);
  prog->AddScriptLine(this, "if(chs == 0) {");
  prog->IncIndent();
  prog->AddTraceLine(this, false, "\"inside choice == yes\"");
}

// Closes one block without a prompt and two with it, innermost first.
void WtInitPrompt::GenZscPost_impl(Program* prog) {
  prog->DecIndent();
  prog->AddScriptLine(this, "}");
  if (CanPrompt()) {
    prog->DecIndent();
    prog->AddScriptLine(this, "}");
  }
}

TA_TYPE_REG(WtInitPrompt, IfGuiPrompt,
            " special program element for prompting whether to initialize network weights -- only prompts "
            "if network has been trained (epoch > 0) or its weights are not as its last initialisation left "
            "them (learned, or loaded from a project, weights file or weight set) -- requires a variable named: network -- will complain "
            "if not found!",
            "EDIT_INLINE SCOPE_Program CAT_Program NO_TOKEN_CHOOSER DIFF_STRING EXPAND_PROG DEF_CHILD_yes_code") {}

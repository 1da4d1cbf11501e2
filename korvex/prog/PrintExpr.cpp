/*
 * Turns a comma-separated list of expressions into one taMisc::Info call in the generated script,
 * and fills that list from typed print lines. The limit of nine pieces is only reported by the
 * configuration check, so generation writes a longer list as it stands.
 */
#include "PrintExpr.h"
#include "Program.h"

TA_TYPE_REG(PrintExpr, ProgEl, "print a line to the messages: the values of its expressions, joined by spaces", "") {
  reg.Member(&PrintExpr::expr, "expr", "CODE_EXPR",
             "what to print: script expressions separated by commas (at most nine), e.g. \"epoch\", network.epoch");
}

void PrintExpr::GenZscBody_impl(Program* prog) {
  if (expr.trim().empty()) {
    prog->AddScriptLine(this, "// PrintExpr: nothing to print", ProgLine::PL_MAIN_LINE);
    return;
  }
  prog->AddScriptLine(this, "taMisc::Info(" + expr.trim() + ");", ProgLine::PL_MAIN_LINE);
}

bool PrintExpr::CanCvtFmCode(const taString& code, ProgEl*) const {
  const taString c = code.trim();
  return c.startsWith("print ") || c.startsWith("print(") || c.startsWith("taMisc::Info(");
}

bool PrintExpr::CvtFmCode(const taString& code) {
  taString c = code.trim();
  if (c.endsWith(";")) c = c.before(c.length() - 1).trim();
  if (c.startsWith("print ")) {
    expr = c.after(5).trim();
  } else {
    const int op = c.index('(');
    if (op < 0 || !c.endsWith(")")) return false;
    // Takes what lies between the first bracket and the last character: print(a, b) has length 11
    // and op 5, so at(6, 4) gives a, b.
    expr = c.at(op + 1, c.length() - op - 2).trim();
  }
  SigEmitUpdated();
  return true;
}

void PrintExpr::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  const int n = (int)SplitCallArgs(expr).size();
  CheckError(n > 9, quiet, ok, "print takes at most nine pieces, and", expr.quoted(), "has", taString(n),
             "-- join some with +");
}

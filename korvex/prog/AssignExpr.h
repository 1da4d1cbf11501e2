#pragma once
// AssignExpr: sets a variable of the program to the value of a script expression.
// Text:  var = expr;
// Without a variable or an expression only a comment is written, so the program still runs.

#include "ProgEl.h"

class AssignExpr : public ProgEl {
 public:
  ProgVarRef result_var;   // the variable that gets the value
  taString expr;           // the expression, script text ("network.epoch + 1")

  void GenZscBody_impl(Program* prog) override;
  taString GetDisplayName() const override;
  taString GetToolbarName() const override { return "var="; }
  taString GetTypeDecoKey() const override { return "ProgVar"; }
  // "name = expr" where name is a variable of the program (not "==", not a declaration, and
  // not a call's result: "n = tbl->AddBlankRow()" is a method call)
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override;
  bool CvtFmCode(const taString& code) override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(AssignExpr, ProgEl);
 public:
  void Copy_(const AssignExpr& cp) { result_var = cp.result_var.ptr(); expr = cp.expr; }
 private:
  // splits "name = expr" (an optional ';' at the end); false when the code is not that
  static bool SplitAssign(const taString& code, taString& name, taString& rhs);
  void Initialize() {}
  void Destroy() {}
};

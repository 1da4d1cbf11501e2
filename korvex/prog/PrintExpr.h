#pragma once
// PrintExpr: prints a line to the messages (the console in batch runs): the pieces of expr,
// comma-separated script expressions (at most nine), joined by spaces.
// Text:  taMisc::Info(expr);

#include "ProgEl.h"

class PrintExpr : public ProgEl {
 public:
  taString expr;   // what to print: "\"epoch\", network.epoch, \"sse\", network.sse"

  void GenZscBody_impl(Program* prog) override;
  taString GetDisplayName() const override { return "print " + expr; }
  taString GetToolbarName() const override { return "print"; }
  taString GetTypeDecoKey() const override { return "Function"; }
  // "print ..." or "taMisc::Info(...)"
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override;
  bool CvtFmCode(const taString& code) override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_SIMPLE_BASEFUNS(PrintExpr, ProgEl);
 private:
  void Initialize() {}
  void Destroy() {}
};

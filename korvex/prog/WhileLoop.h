/*
 * The condition is kept as script text, shown as typed in the display name. The element plugs into
 * code generation before and after the loop body, into reading code back, and into the
 * configuration check.
 */
#pragma once
// WhileLoop: while(test) { loop_code }.

#include "Loop.h"

class WhileLoop : public Loop {
 public:
  taString test;   // the condition, script text

  void GenZscPre_impl(Program* prog) override;
  void GenZscPost_impl(Program* prog) override;
  taString GetDisplayName() const override { return "while (" + test + ")"; }
  taString GetToolbarName() const override { return "while"; }
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override;
  bool CvtFmCode(const taString& code) override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_SIMPLE_BASEFUNS(WhileLoop, Loop);
 private:
  void Initialize() {}
  void Destroy() {}
};

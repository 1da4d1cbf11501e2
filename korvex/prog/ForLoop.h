#pragma once
// ForLoop: for(init; test; iter) { loop_code }. The three parts are script text. A new loop
// declares its own counter (int i = 0), so that it runs in a program that has no variable i;
// the counter lives in the loop alone, as two loops side by side each declare theirs.

#include "Loop.h"

class ForLoop : public Loop {
 public:
  taString init;   // e.g. "int i = 0" (the loop's own counter) or "i = 0" (a variable of the program)
  taString test;   // e.g. "i < 10"
  taString iter;   // e.g. "i++"

  void GenZscPre_impl(Program* prog) override;
  void GenZscPost_impl(Program* prog) override;
  taString GetDisplayName() const override;
  taString GetToolbarName() const override { return "for"; }
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override;
  bool CvtFmCode(const taString& code) override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_SIMPLE_BASEFUNS(ForLoop, Loop);
 private:
  void Initialize() { init = "int i = 0"; test = "i < 10"; iter = "i++"; }
  void Destroy() {}
};

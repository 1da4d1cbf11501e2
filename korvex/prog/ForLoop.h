#pragma once
// ForLoop: for(init; test; iter) { loop_code }. The three parts are script text.

#include "Loop.h"

class ForLoop : public Loop {
 public:
  taString init;   // e.g. "i = 0" (a variable of the program)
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
  void Initialize() { init = "i = 0"; test = "i < 10"; iter = "i++"; }
  void Destroy() {}
};

#pragma once
// UserScript: script text typed by the user, written line by line as it stands. Its first
// line is the element's main line.

#include "ProgEl.h"

class UserScript : public ProgEl {
 public:
  taString script;   // one or more lines of script

  void GenZscBody_impl(Program* prog) override;
  taString GetDisplayName() const override;
  taString GetToolbarName() const override { return "script"; }
  taString GetTypeDecoKey() const override { return "ProgCtrl"; }

  TA_SIMPLE_BASEFUNS(UserScript, ProgEl);
 private:
  void Initialize() {}
  void Destroy() {}
};

#pragma once
// If: if(cond) { true_code } else { false_code }; the else part only when it has elements.

#include "ProgEl.h"
#include "ProgEl_List.h"

class If : public ProgEl {
 public:
  taString cond;            // the condition, script text ("network.epoch % 10 == 0")
  ProgEl_List true_code;    // run when cond holds
  ProgEl_List false_code;   // run otherwise

  void GenZscPre_impl(Program* prog) override;
  void GenZscBody_impl(Program* prog) override;
  void GenZscPost_impl(Program* prog) override;
  void GetChildLists(std::vector<ProgEl_List*>& lists) override {
    lists.push_back(&true_code);
    lists.push_back(&false_code);
  }
  taString GetDisplayName() const override { return "if (" + cond + ")"; }
  taString GetToolbarName() const override { return "if"; }
  taString GetTypeDecoKey() const override { return "ProgCtrl"; }
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override;
  bool CvtFmCode(const taString& code) override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(If, ProgEl);
 public:
  void Copy_(const If& cp) { cond = cp.cond; true_code = cp.true_code; false_code = cp.false_code; }
 private:
  void Initialize() {}
  void Destroy() {}
};

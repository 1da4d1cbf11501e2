#pragma once
// IfGuiPrompt: asks the user a yes/no question and runs yes_code on the first answer. Without
// a GUI (batch or server runs) there is nobody to ask: yes_code always runs. The texts are
// put into the script as they stand, so a double quote in them ends the string early.
//
// Text with a GUI:                          without:
//   { int chs = taMisc::Choice("prompt", "yes_label", "no_label");    {
//     if(chs == 0) {                              ...yes_code...
//       ...yes_code...                          }
//     }
//   }

#include "ProgEl.h"
#include "ProgEl_List.h"

class IfGuiPrompt : public ProgEl {
 public:
  taString prompt;      // the question
  taString yes_label;   // the first button: runs yes_code
  taString no_label;    // the second button: skips it
  ProgEl_List yes_code;

  void GenZscPre_impl(Program* prog) override;
  void GenZscBody_impl(Program* prog) override;
  void GenZscPost_impl(Program* prog) override;
  void GetChildLists(std::vector<ProgEl_List*>& lists) override { lists.push_back(&yes_code); }
  taString GetDisplayName() const override { return "Prompt: " + prompt; }
  taString GetToolbarName() const override { return "if gui\nprmt"; }
  taString GetTypeDecoKey() const override { return "ProgCtrl"; }
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(IfGuiPrompt, ProgEl);
 public:
  void Copy_(const IfGuiPrompt& cp) {
    prompt = cp.prompt; yes_label = cp.yes_label; no_label = cp.no_label; yes_code = cp.yes_code;
  }
 protected:
  // a GUI is there to ask (and not a server run)
  static bool CanPrompt();
 private:
  void Initialize() { prompt = "Do you want to run this code?"; yes_label = "Yes"; no_label = "No"; }
  void Destroy() {}
};

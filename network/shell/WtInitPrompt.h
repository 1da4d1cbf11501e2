#pragma once
// WtInitPrompt: guards a training program's weight initialisation. With a GUI the text asks
// whether to initialise the weights, but only when the network has been trained (its epoch
// is above zero) or its weights are not fresh (learned or loaded since the last
// initialisation: epoch is not saved, so a reopened trained network has epoch 0), and runs yes_code on the first answer; in batch or server runs yes_code
// always runs. Needs a program variable named "network".
//
// The question and the labels are user text that lands inside script string literals: they
// are written escaped, so a quote or backslash in them stays text.

#include "IfGuiPrompt.h"

class WtInitPrompt : public IfGuiPrompt {
 public:
  taString GetToolbarName() const override { return "wt init prmt"; }
  void GenZscPre_impl(Program* prog) override;
  void GenZscPost_impl(Program* prog) override;

  TA_BASEFUNS(WtInitPrompt, IfGuiPrompt);
 public:
  void Copy_(const WtInitPrompt&) {}
 private:
  void Initialize();
  void Destroy() {}
};

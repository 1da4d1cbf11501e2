#pragma once
// SoWizard: the wizard of self-organizing projects: everything of the standard-setup wizard
// plus the family's programs of the program library ("SoAll_Std", "SoAll_Test").

#include "Wizard.h"

class Program;

class SoWizard : public Wizard {
 public:
  bool StdProgs() override;
  bool TestProgs(Program* call_test_from, bool call_in_loop = true, int call_modulus = 1) override;

  TA_BASEFUNS_NOCOPY(SoWizard, Wizard);

 private:
  void Initialize() {}
  void Destroy() {}
};

#pragma once
// CsWizard: the wizard of constraint satisfaction projects: everything of the standard-setup wizard
// plus the family's programs of the program library ("CsAll_Std", "CsAll_Test").

#include "Wizard.h"

class Program;

class CsWizard : public Wizard {
 public:
  bool StdProgs() override;
  bool TestProgs(Program* call_test_from, bool call_in_loop = true, int call_modulus = 1) override;

  TA_BASEFUNS_NOCOPY(CsWizard, Wizard);

 private:
  void Initialize() {}
  void Destroy() {}
};

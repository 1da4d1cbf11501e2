#include "SoWizard.h"

#include "Program_Group.h"

bool SoWizard::StdProgs() { return StdProgs_impl("SoAll_Std") != nullptr; }

bool SoWizard::TestProgs(Program* call_test_from, bool call_in_loop, int call_modulus) {
  return TestProgs_impl("SoAll_Test", call_test_from, call_in_loop, call_modulus) != nullptr;
}

TA_TYPE_REG(SoWizard, Wizard, "self-organizing networks specific wizard for automating construction of simulation objects",
            "BUTROWS_2 EDIT_WIDTH_60 CAT_Wizard CAT_So") {
  reg.Method(&SoWizard::StdProgs, "StdProgs", "MENU_BUTTON MENU_ON_Programs CONFIRM", Wizard::kStdProgsDesc);
  reg.Method(&SoWizard::TestProgs, "TestProgs", "MENU_BUTTON MENU_SEP_BEFORE CONFIRM NULL_OK_0", Wizard::kTestProgsDesc,
             {"call_test_from", "call_in_loop", "call_modulus"}, {"", "true", "1"});
}

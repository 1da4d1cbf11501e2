/*
 * Names the family's two library programs and leaves the loading to the base wizard's helpers. A
 * null result from a helper becomes false, so callers learn of failure through the return value
 * alone.
 */
#include "CsWizard.h"

#include "Program_Group.h"

bool CsWizard::StdProgs() { return StdProgs_impl("CsAll_Std") != nullptr; }

bool CsWizard::TestProgs(Program* call_test_from, bool call_in_loop, int call_modulus) {
  return TestProgs_impl("CsAll_Test", call_test_from, call_in_loop, call_modulus) != nullptr;
}

TA_TYPE_REG(CsWizard, Wizard, "constraint satisfaction specific wizard for automating construction of simulation objects",
            "BUTROWS_2 EDIT_WIDTH_60 CAT_Wizard CAT_Cs") {
  reg.Method(&CsWizard::StdProgs, "StdProgs", "MENU_BUTTON MENU_ON_Programs CONFIRM", Wizard::kStdProgsDesc);
  // The defaults "true" and "1" repeat those declared in the header.
  reg.Method(&CsWizard::TestProgs, "TestProgs", "MENU_BUTTON MENU_SEP_BEFORE CONFIRM NULL_OK_0", Wizard::kTestProgsDesc,
             {"call_test_from", "call_in_loop", "call_modulus"}, {"", "true", "1"});
}

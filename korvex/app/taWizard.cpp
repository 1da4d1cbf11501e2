/*
 * Registers the wizard base type, with its documentation text hidden and unsaved.
 */
#include "taWizard.h"

TA_TYPE_REG(taWizard, taNBase, "an assistant that sets up parts of a project", "") {
  reg.Member(&taWizard::wiz_doc, "wiz_doc", "HIDDEN NO_SAVE",
             "documentation text (wiki markup) listing what the wizard does");
}

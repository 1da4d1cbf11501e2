#include "taWizard.h"

TA_TYPE_REG(taWizard, taNBase, "an assistant that sets up parts of a project", "") {}

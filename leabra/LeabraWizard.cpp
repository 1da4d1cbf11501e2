#include "LeabraWizard.h"

TA_TYPE_REG(LeabraWizard, Wizard, "Leabra-specific wizard for automating construction of simulation objects",
            "CAT_Wizard CAT_Leabra") {}

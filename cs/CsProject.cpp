#include "CsProject.h"

#include "CsNetwork.h"
#include "CsWizard.h"

void CsProject::Initialize() {
  networks.SetBaseType(CsNetwork::StatTypeDef());
  wizards.SetBaseType(CsWizard::StatTypeDef());
}

TA_TYPE_REG(CsProject, ProjectBase, " project for constraint satisfaction networks",
            "FILETYPE_Project EXT_proj COMPRESS DUMP_LOAD_POST DEF_NAME_ROOT_Project CAT_Project UNDO_BARRIER CAT_Cs") {}

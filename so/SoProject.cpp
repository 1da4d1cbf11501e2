#include "SoProject.h"

#include "SoNetwork.h"
#include "SoWizard.h"

void SoProject::Initialize() {
  networks.SetBaseType(SoNetwork::StatTypeDef());
  wizards.SetBaseType(SoWizard::StatTypeDef());
}

TA_TYPE_REG(SoProject, ProjectBase, "project for self-organizing networks",
            "FILETYPE_Project EXT_proj COMPRESS DUMP_LOAD_POST DEF_NAME_ROOT_Project CAT_Project UNDO_BARRIER CAT_So") {}

/*
 * Sets the Cs network and wizard as the project's base types, and hands CsModuleInit, which
 * registers the "Cs" family file converter, to a static registrar object.
 */
#include "CsProject.h"

#include "CsNetwork.h"
#include "FamilyFileCvt.h"
#include "InitProcRegistrar.h"
#include "CsWizard.h"

void CsProject::Initialize() {
  networks.SetBaseType(CsNetwork::StatTypeDef());
  wizards.SetBaseType(CsWizard::StatTypeDef());
}

void CsModuleInit() { RegisterFamilyFileCvt("Cs", true); }

namespace {
InitProcRegistrar cs_module_init(&CsModuleInit);
}  // namespace

TA_TYPE_REG(CsProject, ProjectBase, " project for constraint satisfaction networks",
            "FILETYPE_Project EXT_proj COMPRESS DUMP_LOAD_POST DEF_NAME_ROOT_Project CAT_Project UNDO_BARRIER CAT_Cs AKA_V3CsProject") {}

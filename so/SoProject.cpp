/*
 * Sets the types a project uses for its networks and wizards, and registers the family's file
 * converter.
 */
#include "SoProject.h"

#include "SoNetwork.h"
#include "FamilyFileCvt.h"
#include "InitProcRegistrar.h"
#include "SoWizard.h"

void SoProject::Initialize() {
  networks.SetBaseType(SoNetwork::StatTypeDef());
  wizards.SetBaseType(SoWizard::StatTypeDef());
}

void SoModuleInit() { RegisterFamilyFileCvt("So", false); }

namespace {
// Constructing this static object hands SoModuleInit to the registrar, so no code here calls it
// directly.
InitProcRegistrar so_module_init(&SoModuleInit);
}  // namespace

TA_TYPE_REG(SoProject, ProjectBase, "project for self-organizing networks",
            "FILETYPE_Project EXT_proj COMPRESS DUMP_LOAD_POST DEF_NAME_ROOT_Project CAT_Project UNDO_BARRIER CAT_So AKA_V3SoProject") {}

#include "BpProject.h"

#include "BpNetwork.h"
#include "FamilyFileCvt.h"
#include "InitProcRegistrar.h"
#include "TypeDef.h"

void BpProject::Initialize() {
  networks.SetBaseType(BpNetwork::StatTypeDef());
  // the Bp wizard sits in a part of the library that may be built later: found by name
  if (TypeDef* wz = TypeDef::FindGlobalTypeName("BpWizard")) wizards.SetBaseType(wz);
}

void BpModuleInit() { RegisterFamilyFileCvt("Bp", true); }

namespace {
InitProcRegistrar bp_module_init(&BpModuleInit);
}  // namespace

TA_TYPE_REG(BpProject, ProjectBase, " project for backpropagation networks",
            "FILETYPE_Project EXT_proj COMPRESS DUMP_LOAD_POST DEF_NAME_ROOT_Project CAT_Project UNDO_BARRIER CAT_Bp AKA_V3BpProject") {}

#include "LeabraProject.h"

#include "DumpFileCvt.h"
#include "DumpFileCvtList.h"
#include "InitProcRegistrar.h"
#include "LeabraNetwork.h"
#include "LeabraWizard.h"
#include "taMisc.h"

void LeabraProject::SetElemTypes() {
  networks.SetBaseType(LeabraNetwork::StatTypeDef());
  wizards.SetBaseType(LeabraWizard::StatTypeDef());
}

DumpFileCvt* MakeLeabraFileCvt() {
  auto* cvt = new DumpFileCvt("Leabra", "LeabraUnit");
  // the rows rely on their order: a later row restores what an earlier one makes of a longer
  // name ("Project_Group", "Projection", "Network_Group"); matched on whole names only, so
  // the names of this generation ("LeabraNetwork", "LeabraWizard") and users' names stay
  static const char* const pairs[][2] = {
      {"_MGroup", "_Group"},
      {"Project", "V3LeabraProject"},
      {"V3LeabraProject_Group", "Project_Group"},
      {"V3LeabraProjection", "LeabraPrjn"},
      {"LeabraPrjn_Group", "Projection_Group"},
      {"Network", "LeabraNetwork"},
      {"LeabraNetwork_Group", "Network_Group"},
      {"LeabraWiz", "LeabraWizard"},
      {"WinView_Group", "taBase_Group"},
      {"ProjViewState_List", "taBase_List"},
      {"NetView", "taNBase"},
      {"DataTable", "taNBase"},
      {"EnviroView", "taNBase"},
      {"Xform", "taBase"},
      {"ImageEnv", "ScriptEnv"},
      {"unique", "unique/w="},
  };
  for (const auto& p : pairs) cvt->repl_strs.Add(NameVar(p[0], p[1]));
  cvt->whole_names = true;
  return cvt;
}

void LeabraModuleInit() {
  DumpFileCvtList& cvts = taMisc::file_converters();
  if (cvts.FindFamily("Leabra")) return;
  cvts.Add(MakeLeabraFileCvt());
}

namespace {
InitProcRegistrar leabra_module_init(&LeabraModuleInit);
}  // namespace

TA_TYPE_REG(LeabraProject, ProjectBase, "project for Leabra models",
            "FILETYPE_Project EXT_proj COMPRESS DUMP_LOAD_POST DEF_NAME_ROOT_Project CAT_Project UNDO_BARRIER "
            "STEM_BASE CAT_Leabra AKA_V3LeabraProject") {}

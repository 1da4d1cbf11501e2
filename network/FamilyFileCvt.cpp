/*
 * Builds the ordered name-replacement table that converts one model family's older project files,
 * and appends it to the shared converter list unless that family is already there.
 */
#include "FamilyFileCvt.h"

#include "DumpFileCvt.h"
#include "DumpFileCvtList.h"
#include "taMisc.h"

DumpFileCvt* MakeFamilyFileCvt(const taString& family, bool layer_row) {
  const taString& F = family;
  auto* cvt = new DumpFileCvt(F, F + "Unit");
  // the table also runs on files of this generation's earlier versions, which already hold
  // "BpNetwork" or "BpWizard": replacing every occurrence would make "BpBpNetwork"
  cvt->whole_names = true;
  auto add = [cvt](const taString& found, const taString& repl) { cvt->repl_strs.Add(NameVar(found, repl)); };
  add("_MGroup", "_Group");
  // For "Bp" this turns "Project" into "V3BpProject". The next two rows look for names beginning
  // with that result, so they must stay after it.
  add("Project", "V3" + F + "Project");
  add("V3" + F + "Project_Group", "Project_Group");
  add("V3" + F + "Projection", "Projection");
  add(F + "Prjn_Group", "Projection_Group");
  add("Network", F + "Network");
  add(F + "Network_Group", "Network_Group");
  add(F + "Wiz", F + "Wizard");
  if (layer_row) add("Layer", F + "Layer");
  add("WinView_Group", "taBase_Group");
  add("ProjViewState_List", "taBase_List");
  add("NetView", "taNBase");
  add("DataTable", "taNBase");
  add("EnviroView", "taNBase");
  add("Xform", "taBase");
  add("ImageEnv", "ScriptEnv");
  add("unique/w=", "unique");
  return cvt;
}

void RegisterFamilyFileCvt(const taString& family, bool layer_row) {
  DumpFileCvtList& cvts = taMisc::file_converters();
  // Checked before building, so a repeated call allocates no second converter.
  if (cvts.FindFamily(family)) return;
  cvts.Add(MakeFamilyFileCvt(family, layer_row));
}

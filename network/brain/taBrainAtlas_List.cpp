/*
 * Scans the "data/atlases" folder under the application folder, then the one under the user
 * folder, and adds one taBrainAtlas for each atlas header found there.
 */
#include "taBrainAtlas_List.h"

#include "BrainAtlasUtils.h"
#include "taMisc.h"

TA_TYPE_REG(taBrainAtlas_List, taList<taBrainAtlas>, " List of brain atlases.", "") {
  reg.Member(&taBrainAtlas_List::not_init, "not_init", "READ_ONLY NO_SAVE", "list has not been initialized yet");
  reg.Method(&taBrainAtlas_List::LoadAtlases, "LoadAtlases", "", "load the list");
}

void taBrainAtlas_List::Initialize() {
  name = "brain_atlases";
  not_init = true;
}

void taBrainAtlas_List::LoadAtlases() {
  not_init = false;
  // Emptied first, so that loading again replaces the entries instead of adding the same atlases
  // twice.
  Reset();
  taString app = taMisc::app_dir, user = taMisc::user_dir;
  if (!app.empty()) app += "/data/atlases";
  if (!user.empty()) user += "/data/atlases";
  // an unset folder is not scanned: listing "" would read the current directory
  QList<BrainAtlasInfo> infos;
  for (const taString& dir : {app, user})
    if (!dir.empty()) infos += BrainAtlasUtils::AtlasInfosAvailable(QString::fromStdString(dir.str()));
  for (const BrainAtlasInfo& info : infos) Add(new taBrainAtlas(info));
}

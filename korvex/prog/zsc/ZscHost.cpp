/*
 * Default object lookup: only "root" is known, answered through the virtual RootObj.
 */
#include "ZscHost.h"
#include "taMisc.h"

taBase* ZscHost::FindGlobalObj(const taString& nm) {
  if (nm == "root") return RootObj();
  return nullptr;
}

taBase* ZscHost::RootObj() { return tabMisc::root; }

// Project and object dump files: loaded as the launcher loads a project (with auto-build and
// start-up programs), then as whatever object the file holds, then so again as an undo record
// is loaded (the kept-element form, elements found by their names), which a plain load refuses.
#include "DumpFile.h"
#include "FuzzEnv.h"
#include "taMisc.h"
#include "taProject.h"
#include "taRootBase.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnv::Init();
  taString path = FuzzEnv::WriteInput(data, size, "input.proj");
  auto* root = static_cast<taRootBase*>(tabMisc::root);
  FuzzEnv::BeginRun();
  if (taProject* prj = root->LoadProject(path)) {
    if (!prj->startup_progs_run()) prj->RunStartupProgs();
  }
  FuzzEnv::EndRun();

  for (bool undo : {false, true}) {
    FuzzEnv::BeginRun();
    const bool prev = taMisc::is_undo_loading;
    taMisc::is_undo_loading = undo;
    std::istringstream is(std::string(reinterpret_cast<const char*>(data), size));
    taBase* obj = DumpFile::LoadNew(is, "input");
    taMisc::is_undo_loading = prev;
    if (obj) {
      taBase::Ref(obj);
      taBase::unRefDone(obj);
    }
    FuzzEnv::EndRun();
  }
  return 0;
}

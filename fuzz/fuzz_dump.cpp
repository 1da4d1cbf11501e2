// Project and object dump files: loaded as the launcher loads a project (with auto-build and
// start-up programs), then as whatever object the file holds.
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

  FuzzEnv::BeginRun();
  std::istringstream is(std::string(reinterpret_cast<const char*>(data), size));
  if (taBase* obj = DumpFile::LoadNew(is, "input")) {
    taBase::Ref(obj);
    taBase::unRefDone(obj);
  }
  FuzzEnv::EndRun();
  return 0;
}

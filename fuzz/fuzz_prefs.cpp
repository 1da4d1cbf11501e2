// The preferences file.
#include "FuzzEnv.h"
#include "taMisc.h"
#include "taPreferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnv::Init();
  taString path = FuzzEnv::WriteInput(data, size, "prefs");
  taPreferences::Load(path);
  taMisc::thread_defaults_n_threads = 1;   // the next input starts from the same settings
  taMisc::max_alloc_mb = FuzzEnv::kMaxAllocMb;
  return 0;
}
